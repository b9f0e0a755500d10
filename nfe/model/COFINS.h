/*
 * Plain record of an item's COFINS values, filled and read directly, with no calculation or
 * checking.
 */
#pragma once
// COFINS of an item.

#include "nfe/model/TabelasImpostos.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TCOFINS {
public:
  TdfCstCofins CST{};
  rtl::Currency vBC;
  rtl::Currency pCOFINS;
  rtl::Currency vCOFINS;
  rtl::Currency vBCProd;
  rtl::Currency vAliqProd;
  rtl::Currency qBCProd;
};

}  // namespace nfe
