#pragma once
// Import declarations of an item.

#include "nfe/model/Colecao.h"
#include "nfe/model/DICollectionItem.h"

namespace nfe {

class TDICollection : public TColecao<TDICollectionItem> {
};

}  // namespace nfe
