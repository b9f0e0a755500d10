#pragma once
// Observations for the tax office.

#include "nfe/model/Colecao.h"
#include "nfe/model/obsFiscoCollectionItem.h"

namespace nfe {

class TobsFiscoCollection : public TColecao<TobsFiscoCollectionItem> {
};

}  // namespace nfe
