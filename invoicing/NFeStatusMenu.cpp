#include "invoicing/NFeStatusMenu.h"

#include "invoicing/dmNFE.h"
#include "nfe/services/NFeStatusServico.h"

namespace invoicing {

void TNFeStatusMenu::LerConfiguracao() { dmNFE_.LerConfiguracao(); }

bool TNFeStatusMenu::StatusServico(std::string& xMotivo) {
  dmNFE_.ExigirConfiguracao();
  nfe::TNFeStatusServico status(dmNFE_.FiscNFe1);
  dmNFE_.FiscNFe1StatusChange(nfe::TStatusFiscNFe::stNFeStatusServico);
  bool ok = false;
  try {
    ok = status.Executar();
  } catch (...) {
    dmNFE_.FiscNFe1StatusChange(nfe::TStatusFiscNFe::stIdle);
    throw;
  }
  dmNFE_.FiscNFe1StatusChange(nfe::TStatusFiscNFe::stIdle);
  xMotivo = status.xMotivo;
  return ok;
}

void TNFeStatusMenu::MarcarServidorNfe() { dmNFE_.ServidorNfe = true; }

}  // namespace invoicing
