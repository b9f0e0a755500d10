#pragma once
// Invoice: number, amount before discount, discount and net amount.

#include <string>

#include "platform/rtl/Currency.h"

namespace nfe {

class TFat {
public:
  std::string nFat;
  rtl::Currency vOrig;
  rtl::Currency vDesc;
  rtl::Currency vLiq;
};

}  // namespace nfe
