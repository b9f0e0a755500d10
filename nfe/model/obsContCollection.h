#pragma once
// Observations for the taxpayer.

#include "nfe/model/Colecao.h"
#include "nfe/model/obsContCollectionItem.h"

namespace nfe {

class TobsContCollection : public TColecao<TobsContCollectionItem> {
};

}  // namespace nfe
