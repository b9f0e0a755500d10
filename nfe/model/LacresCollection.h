#pragma once
// Seals of a volume.

#include "nfe/model/Colecao.h"
#include "nfe/model/LacresCollectionItem.h"

namespace nfe {

class TLacresCollection : public TColecao<TLacresCollectionItem> {
};

}  // namespace nfe
