#pragma once
// Intermediary of the sale.

#include <string>

namespace nfe {

class TinfIntermed {
public:
  std::string CNPJ;
  std::string idCadIntTran;
};

}  // namespace nfe
