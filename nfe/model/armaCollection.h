#pragma once
// Weapon details of an item.

#include "nfe/model/Colecao.h"
#include "nfe/model/armaCollectionItem.h"

namespace nfe {

class TarmaCollection : public TColecao<TarmaCollectionItem> {
};

}  // namespace nfe
