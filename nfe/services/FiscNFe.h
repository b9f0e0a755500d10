#pragma once
// The NF-e component: the component base with the NF-e settings, the NF-e
// namespace and model name, and the schema of each service's layout.

#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/FiscDFe.h"

namespace nfe {

class TFiscNFe : public TFiscDFe {
public:
  TFiscNFe();

  TConfiguracoesNFe& Configuracoes() { return static_cast<TConfiguracoesNFe&>(TFiscDFe::Configuracoes()); }

  std::string GetNameSpaceURI() const override { return "http://www.portalfiscal.inf.br/nfe"; }
  std::string GetNomeModeloDFe() const override;
  // The schema name of the service's layout ("consStatServ" for NfeStatusServico); empty for other keys.
  std::string SchemaDoLayout(const std::string& NomeServico) const override;
};

}  // namespace nfe
