#include "nfe/services/FiscNFe.h"

#include "nfe/model/VocabularioEventos.h"

namespace nfe {

TFiscNFe::TFiscNFe() {
  NovaConfiguracao(std::make_unique<TConfiguracoesNFe>(&SSL()));
  SSL().NameSpaceURI = GetNameSpaceURI();
}

std::string TFiscNFe::GetNomeModeloDFe() const {
  return ModeloDFToPrefixo(const_cast<TFiscNFe*>(this)->Configuracoes().Geral().ModeloDF());
}

std::string TFiscNFe::SchemaDoLayout(const std::string& NomeServico) const {
  bool ok = false;
  const TLayOut layout = NomeServicoToLayOut(ok, NomeServico);
  return ok ? SchemaNFeToStr(LayOutToSchemaNFe(layout)) : std::string();
}

}  // namespace nfe
