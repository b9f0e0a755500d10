#pragma once
// Export details of an item.

#include "nfe/model/Colecao.h"
#include "nfe/model/detExportCollectionItem.h"

namespace nfe {

class TdetExportCollection : public TColecao<TdetExportCollectionItem> {
};

}  // namespace nfe
