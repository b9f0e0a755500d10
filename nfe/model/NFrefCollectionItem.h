#pragma once
// One referenced document; the writer writes every kind whose key field is filled.

#include <string>

#include "nfe/model/RefECF.h"
#include "nfe/model/RefNF.h"
#include "nfe/model/RefNFP.h"

namespace nfe {

class TNFrefCollectionItem {
public:
  std::string refNFe;
  std::string refNFeSig;
  std::string refCTe;
  TRefNF RefNF;
  TRefECF RefECF;
  TRefNFP RefNFP;
};

}  // namespace nfe
