/*
 * Holds the recipient's address as plain data; numbers start at 0 and texts empty.
 */
#pragma once
// Recipient address.

#include <string>

namespace nfe {

class TenderDest {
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
