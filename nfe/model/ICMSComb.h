#pragma once
// Fuel ICMS values of the layouts before 2.00.

#include "platform/rtl/Currency.h"

namespace nfe {

class TICMSComb {
public:
  rtl::Currency vBCICMS;
  rtl::Currency vICMS;
  rtl::Currency vBCICMSST;
  rtl::Currency vICMSST;
};

}  // namespace nfe
