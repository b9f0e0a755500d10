#pragma once
// NFC-e supplement: the QR-code text and the consultation address, filled after signing.

#include <string>

namespace nfe {

class TinfNFeSupl {
public:
  std::string qrCode;
  std::string urlChave;
};

}  // namespace nfe
