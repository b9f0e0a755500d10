#pragma once
// Billing: the invoice and its instalments.

#include "nfe/model/DupCollection.h"
#include "nfe/model/Fat.h"

namespace nfe {

class TCobr {
public:
  TFat Fat;
  TDupCollection Dup;
};

}  // namespace nfe
