#pragma once
// A referenced fiscal-printer coupon.

#include <string>

#include "nfe/model/VocabularioNFe.h"

namespace nfe {

class TRefECF {
public:
  TdfECFModRef modelo{};
  std::string nECF;
  std::string nCOO;
};

}  // namespace nfe
