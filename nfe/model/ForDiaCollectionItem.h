#pragma once
// Daily supply of cane.

#include "platform/rtl/Currency.h"

namespace nfe {

class TForDiaCollectionItem {
public:
  int dia{};
  rtl::Currency qtde;
};

}  // namespace nfe
