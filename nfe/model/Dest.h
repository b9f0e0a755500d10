#pragma once
// Recipient; CNPJCPF holds either document (14 digits CNPJ, 11 CPF).

#include <string>

#include "nfe/model/VocabularioNFe.h"
#include "nfe/model/enderDest.h"

namespace nfe {

class TDest {
public:
  std::string CNPJCPF;
  std::string idEstrangeiro;
  std::string xNome;
  TenderDest EnderDest;
  TdfindIEDest indIEDest{};
  std::string IE;
  std::string ISUF;
  std::string IM;
  std::string email;
};

}  // namespace nfe
