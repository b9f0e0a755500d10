#pragma once
// Trailers of the transport.

#include "nfe/model/Colecao.h"
#include "nfe/model/reboqueCollectionItem.h"

namespace nfe {

class TreboqueCollection : public TColecao<TreboqueCollectionItem> {
};

}  // namespace nfe
