#pragma once
// Totals of the note, as the caller computed them.

#include "nfe/model/ICMSTot.h"
#include "nfe/model/ISSQNtot.h"
#include "nfe/model/retTrib.h"

namespace nfe {

class TTotal {
public:
  TICMSTot ICMSTot;
  TISSQNtot ISSQNtot;
  TretTrib retTrib;
};

}  // namespace nfe
