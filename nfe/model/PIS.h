#pragma once
// PIS of an item.

#include "nfe/model/TabelasImpostos.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TPIS {
public:
  TdfCstPis CST{};
  rtl::Currency vBC;
  rtl::Currency pPIS;
  rtl::Currency vPIS;
  rtl::Currency qBCProd;
  rtl::Currency vAliqProd;
};

}  // namespace nfe
