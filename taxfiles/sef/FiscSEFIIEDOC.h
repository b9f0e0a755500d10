#pragma once
// Base of the SEF II / eDoc block writers: the block frame shared with the
// SPED files (period, written flag, line and record counts).

#include "taxfiles/common/FiscSPED.h"

namespace taxfiles::sef {

class TFiscSEFIIEDOC : public taxfiles::TFiscSPED {
protected:
  using taxfiles::TFiscSPED::TFiscSPED;
};

}  // namespace taxfiles::sef
