#pragma once
// CIDE of a fuel.

#include "platform/rtl/Currency.h"

namespace nfe {

class TCIDE {
public:
  rtl::Currency qBCProd;
  rtl::Currency vAliqProd;
  rtl::Currency vCIDE;
};

}  // namespace nfe
