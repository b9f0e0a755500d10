#pragma once
// PIS by tax substitution of an item.

#include "nfe/model/TabelasImpostos.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TPISST {
public:
  rtl::Currency vBc;
  rtl::Currency pPis;
  rtl::Currency qBCProd;
  rtl::Currency vAliqProd;
  rtl::Currency vPIS;
  TIndSomaPISST indSomaPISST{};
};

}  // namespace nfe
