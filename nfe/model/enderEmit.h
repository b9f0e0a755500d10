#pragma once
// Issuer address; CEP is the postal code as a number, UF "EX" abroad.

#include <string>

namespace nfe {

class TenderEmit {
public:
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun{};
  std::string xMun;
  std::string UF;
  int CEP{};
  int cPais{};
  std::string xPais;
  std::string fone;
};

}  // namespace nfe
