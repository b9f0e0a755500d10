/*
 * Forwards the menu's NF-e requests to the shared invoice data module, so settings loaded and
 * flags set here live in that module.
 */
#include "invoicing/NFeStatusMenu.h"

#include "invoicing/dmNFE.h"
#include "nfe/services/NFeStatusServico.h"
#include "nfe/services/WebServices.h"

namespace invoicing {

void TNFeStatusMenu::LerConfiguracao() { dmNFE_.LerConfiguracao(); }

bool TNFeStatusMenu::StatusServico(std::string& xMotivo) {
  dmNFE_.ExigirConfiguracao();
  nfe::TNFeStatusServico& status = dmNFE_.FiscNFe1.WebServices().StatusServico();
  const bool respondeu = status.Executar();
  // Copied whether or not the call succeeded.
  xMotivo = status.xMotivo;
  return respondeu;
}

void TNFeStatusMenu::MarcarServidorNfe() {
  dmNFE_.ServidorNfe = true;
  dmNFE_.MotivoSemServico.clear();
}

}  // namespace invoicing
