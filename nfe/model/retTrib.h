#pragma once
// Taxes withheld on the note.

#include "platform/rtl/Currency.h"

namespace nfe {

class TretTrib {
public:
  rtl::Currency vRetPIS;
  rtl::Currency vRetCOFINS;
  rtl::Currency vRetCSLL;
  rtl::Currency vBCIRRF;
  rtl::Currency vIRRF;
  rtl::Currency vBCRetPrev;
  rtl::Currency vRetPrev;
};

}  // namespace nfe
