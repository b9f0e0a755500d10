#pragma once
// COFINS by tax substitution of an item.

#include "nfe/model/TabelasImpostos.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TCOFINSST {
public:
  rtl::Currency vBC;
  rtl::Currency pCOFINS;
  rtl::Currency qBCProd;
  rtl::Currency vAliqProd;
  rtl::Currency vCOFINS;
  TIndSomaCOFINSST indSomaCOFINSST{};
};

}  // namespace nfe
