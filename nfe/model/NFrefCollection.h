#pragma once
// Referenced documents of the note.

#include "nfe/model/Colecao.h"
#include "nfe/model/NFrefCollectionItem.h"

namespace nfe {

class TNFrefCollection : public TColecao<TNFrefCollectionItem> {
};

}  // namespace nfe
