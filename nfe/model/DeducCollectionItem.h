#pragma once
// A deduction of the cane supply.

#include <string>

#include "platform/rtl/Currency.h"

namespace nfe {

class TDeducCollectionItem {
public:
  std::string xDed;
  rtl::Currency vDed;
};

}  // namespace nfe
