#pragma once

#include <stdexcept>

namespace taxfiles {

// Base of the exceptions of the SPED files (EFD ICMS/IPI, EFD-Contribuições).
class EFiscSPEDException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace taxfiles
