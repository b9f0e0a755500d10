/*
 * Passive record of an item's IPI, with room both for base and rate (vBC, pIPI) and for quantity
 * and unit value (qUnid, vUnid).
 */
#pragma once
// IPI of an item.

#include <string>

#include "nfe/model/TabelasImpostos.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TIPI {
public:
  std::string clEnq;
  std::string CNPJProd;
  std::string cSelo;
  int qSelo{};
  std::string cEnq;
  TdfCstIpi CST{};
  rtl::Currency vBC;
  rtl::Currency qUnid;
  rtl::Currency vUnid;
  rtl::Currency pIPI;
  rtl::Currency vIPI;
};

}  // namespace nfe
