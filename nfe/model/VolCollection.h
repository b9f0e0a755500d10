#pragma once
// Volumes of the transport.

#include "nfe/model/Colecao.h"
#include "nfe/model/VolCollectionItem.h"

namespace nfe {

class TVolCollection : public TColecao<TVolCollectionItem> {
};

}  // namespace nfe
