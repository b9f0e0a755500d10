#pragma once
// Referenced processes.

#include "nfe/model/Colecao.h"
#include "nfe/model/procRefCollectionItem.h"

namespace nfe {

class TprocRefCollection : public TColecao<TprocRefCollectionItem> {
};

}  // namespace nfe
