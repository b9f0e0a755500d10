#pragma once

#include "taxfiles/common/FiscSPEDException.h"

namespace taxfiles::sef {

// Misuse of the SEF II writer: missing path or file name, a block written
// before the file was begun, a record created without its parent.
class EFiscSEF2Exception : public taxfiles::EFiscSPEDException {
public:
  using taxfiles::EFiscSPEDException::EFiscSPEDException;
};

}  // namespace taxfiles::sef
