#pragma once
// Presumed credits of an item.

#include "nfe/model/Colecao.h"
#include "nfe/model/CredPresumidoCollectionItem.h"

namespace nfe {

class TCredPresumidoCollection : public TColecao<TCredPresumidoCollectionItem> {
};

}  // namespace nfe
