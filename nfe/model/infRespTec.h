#pragma once
// Technical responsible; idCSRT and hashCSRT identify and prove the security code.

#include <string>

namespace nfe {

class TinfRespTec {
public:
  std::string CNPJ;
  std::string xContato;
  std::string email;
  std::string fone;
  int idCSRT{};
  std::string hashCSRT;
};

}  // namespace nfe
