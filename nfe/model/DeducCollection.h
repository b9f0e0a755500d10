#pragma once
// Deductions of the cane supply.

#include "nfe/model/Colecao.h"
#include "nfe/model/DeducCollectionItem.h"

namespace nfe {

class TDeducCollection : public TColecao<TDeducCollectionItem> {
};

}  // namespace nfe
