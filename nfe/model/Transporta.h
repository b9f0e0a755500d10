/*
 * Plain record of the carrier's identification and address; all fields start empty.
 */
#pragma once
// Carrier.

#include <string>

namespace nfe {

class TTransporta {
public:
  std::string CNPJCPF;
  std::string xNome;
  std::string IE;
  std::string xEnder;
  std::string xMun;
  std::string UF;
};

}  // namespace nfe
