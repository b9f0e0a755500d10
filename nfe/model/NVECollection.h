#pragma once
// Nomenclature codes of an item.

#include "nfe/model/Colecao.h"
#include "nfe/model/NVECollectionItem.h"

namespace nfe {

class TNVECollection : public TColecao<TNVECollectionItem> {
};

}  // namespace nfe
