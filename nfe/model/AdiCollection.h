#pragma once
// Additions of an import declaration.

#include "nfe/model/AdiCollectionItem.h"
#include "nfe/model/Colecao.h"

namespace nfe {

class TAdiCollection : public TColecao<TAdiCollectionItem> {
};

}  // namespace nfe
