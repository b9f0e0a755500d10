#pragma once
// Fuel ICMS of the state of consumption.

#include <string>

#include "platform/rtl/Currency.h"

namespace nfe {

class TICMSCons {
public:
  rtl::Currency vBCICMSSTCons;
  rtl::Currency vICMSSTCons;
  std::string UFcons;
};

}  // namespace nfe
