#pragma once
// Tracked batches of an item.

#include "nfe/model/Colecao.h"
#include "nfe/model/RastroCollectionItem.h"

namespace nfe {

class TRastroCollection : public TColecao<TRastroCollectionItem> {
};

}  // namespace nfe
