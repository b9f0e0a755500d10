#pragma once
// Origins of a fuel.

#include "nfe/model/Colecao.h"
#include "nfe/model/origCombCollectionItem.h"

namespace nfe {

class TorigCombCollection : public TColecao<TorigCombCollectionItem> {
};

}  // namespace nfe
