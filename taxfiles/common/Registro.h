#pragma once
// Common root of the tax-file records, so that lists can own them and check
// hooks can receive any of them.

namespace taxfiles {

class TRegistro {
public:
  TRegistro() = default;
  TRegistro(const TRegistro&) = delete;
  TRegistro& operator=(const TRegistro&) = delete;
  virtual ~TRegistro() = default;
};

}  // namespace taxfiles
