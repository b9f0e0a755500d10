#pragma once

#include "taxfiles/common/FiscSPEDException.h"

namespace taxfiles::contribuicoes {

// Misuse of the EFD-Contribuições writer: missing period or path, empty
// settings, a record created without its parent, a value a conversion cannot code.
class EFiscSPEDPisCofinsException : public taxfiles::EFiscSPEDException {
public:
  using taxfiles::EFiscSPEDException::EFiscSPEDException;
};

}  // namespace taxfiles::contribuicoes
