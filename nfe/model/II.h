#pragma once
// Import tax of an item.

#include "platform/rtl/Currency.h"

namespace nfe {

class TII {
public:
  rtl::Currency vBc;
  rtl::Currency vDespAdu;
  rtl::Currency vII;
  rtl::Currency vIOF;
};

}  // namespace nfe
