#pragma once
// Interstate fuel ICMS.

#include "platform/rtl/Currency.h"

namespace nfe {

class TICMSInter {
public:
  rtl::Currency vBCICMSSTDest;
  rtl::Currency vICMSSTDest;
};

}  // namespace nfe
