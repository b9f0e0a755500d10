#pragma once
// Pick-up place; an empty street means the group is absent.

#include <string>

namespace nfe {

class TRetirada {
public:
  std::string CNPJCPF;
  std::string xNome;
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
  std::string email;
  std::string IE;
};

}  // namespace nfe
