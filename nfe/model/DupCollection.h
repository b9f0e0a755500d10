#pragma once
// Instalments of the invoice.

#include "nfe/model/Colecao.h"
#include "nfe/model/DupCollectionItem.h"

namespace nfe {

class TDupCollection : public TColecao<TDupCollectionItem> {
};

}  // namespace nfe
