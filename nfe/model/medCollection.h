#pragma once
// Medicine details of an item.

#include "nfe/model/Colecao.h"
#include "nfe/model/medCollectionItem.h"

namespace nfe {

class TmedCollection : public TColecao<TmedCollectionItem> {
};

}  // namespace nfe
