#pragma once
// ICMS withheld on transport.

#include <string>

#include "platform/rtl/Currency.h"

namespace nfe {

class TretTransp {
public:
  rtl::Currency vServ;
  rtl::Currency vBCRet;
  rtl::Currency pICMSRet;
  rtl::Currency vICMSRet;
  std::string CFOP;
  int cMunFG{};
};

}  // namespace nfe
