#pragma once
// Payments of the note, with the change given.

#include "nfe/model/Colecao.h"
#include "nfe/model/pagCollectionItem.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TpagCollection : public TColecao<TpagCollectionItem> {
public:
  rtl::Currency vTroco;
};

}  // namespace nfe
