#pragma once
// A referenced process.

#include <string>

#include "nfe/model/TabelasImpostos.h"

namespace nfe {

class TprocRefCollectionItem {
public:
  std::string nProc;
  TdfIndicadorProcesso indProc{};
  TtpAto tpAto{};
};

}  // namespace nfe
