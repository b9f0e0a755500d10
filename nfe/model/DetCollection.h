#pragma once
// Items of the note.

#include "nfe/model/Colecao.h"
#include "nfe/model/DetCollectionItem.h"

namespace nfe {

class TDetCollection : public TColecao<TDetCollectionItem> {
};

}  // namespace nfe
