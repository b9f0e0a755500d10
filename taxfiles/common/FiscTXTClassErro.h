#pragma once

#include <stdexcept>

namespace taxfiles {

// Raised by the text record writer (missing file name, non-numeric value,
// file that cannot be written or reset).
class EFiscTXTClassErro : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace taxfiles
