#pragma once
// ICMS shared with the destination state in a sale to a final consumer.

#include "platform/rtl/Currency.h"

namespace nfe {

class TICMSUFDest {
public:
  rtl::Currency vBCUFDest;
  rtl::Currency vBCFCPUFDest;
  rtl::Currency pFCPUFDest;
  rtl::Currency pICMSUFDest;
  rtl::Currency pICMSInter;
  rtl::Currency pICMSInterPart;
  rtl::Currency vFCPUFDest;
  rtl::Currency vICMSUFDest;
  rtl::Currency vICMSUFRemet;
};

}  // namespace nfe
