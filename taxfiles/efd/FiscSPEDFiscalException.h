#pragma once

#include "taxfiles/common/FiscSPEDException.h"

namespace taxfiles::efd {

// Misuse of the EFD ICMS/IPI writer: missing period or path, empty settings,
// a record created without its parent, a value a conversion cannot code.
class EFiscSPEDFiscalException : public taxfiles::EFiscSPEDException {
public:
  using taxfiles::EFiscSPEDException::EFiscSPEDException;
};

}  // namespace taxfiles::efd
