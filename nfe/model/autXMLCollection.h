#pragma once
// Parties allowed to fetch the XML.

#include "nfe/model/Colecao.h"
#include "nfe/model/autXMLCollectionItem.h"

namespace nfe {

class TautXMLCollection : public TColecao<TautXMLCollectionItem> {
};

}  // namespace nfe
