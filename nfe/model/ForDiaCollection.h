#pragma once
// Daily supplies of cane.

#include "nfe/model/Colecao.h"
#include "nfe/model/ForDiaCollectionItem.h"

namespace nfe {

class TForDiaCollection : public TColecao<TForDiaCollectionItem> {
};

}  // namespace nfe
