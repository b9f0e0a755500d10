/*
 * Supplies the NF-e side of a SOAP call on top of TDFeWebService: endpoint, header element,
 * component status, version fragment and answer extraction. PrepararServico saves the SSL type and
 * header element that EncerrarServico puts back, so the two work as a pair on one object. Both
 * endpoint lookups leave the version as text in VersaoServico, which GerarVersaoDadosSoap then
 * writes.
 */
#include "nfe/services/NFeWebService.h"

#include "nfe/model/FusoHorario.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/TextoXml.h"

namespace nfe {

TNFeWebService::TNFeWebService(TFiscNFe& AOwner, TStatusFiscNFe AStatus, TLayOut ALayout)
    : TDFeWebService(AOwner),
      FPFiscNFe(AOwner),
      FPConfiguracoesNFe(AOwner.Configuracoes()),
      FPStatus(AStatus),
      FPLayout(ALayout) {}

TdfVersaoDF TNFeWebService::VersaoDoServico() const { return FPConfiguracoesNFe.Geral().VersaoDF; }

void TNFeWebService::PrepararServico() {
  TDFeWebService::PrepararServico();
  FOldSSLType = FPFiscNFe.SSL().SSLType;
  // Saved before the clear below; otherwise EncerrarServico would restore an empty header.
  FOldHeaderElement = HeaderElement;
  // From layout 4.00 the services take no SOAP header.
  if (VersaoDoServico() >= TdfVersaoDF::ve400) HeaderElement.clear();
  FPFiscNFe.SetStatus(FPStatus);
}

void TNFeWebService::EncerrarServico() {
  // Needs a prior PrepararServico: without it the saved fields still hold their initial 0 and
  // empty text, and those would overwrite the live settings.
  FPFiscNFe.SSL().SSLType = FOldSSLType;
  HeaderElement = FOldHeaderElement;
  FPFiscNFe.SetStatus(TStatusFiscNFe::stIdle);
}

void TNFeWebService::DefinirURL() {
  VersaoServico.clear();
  URL.clear();
  Servico.clear();
  SoapAction.clear();
  double versao = 0;
  FPFiscNFe.LerServicoDeParams(FPLayout, versao, URL, Servico, SoapAction);
  VersaoServico = TFiscDFe::VersaoParaTexto(versao);
}

void TNFeWebService::LerServico(const std::string& ModeloPrefixo, const std::string& UF, TdfTipoAmbiente Ambiente,
                                double Versao) {
  URL.clear();
  Servico.clear();
  SoapAction.clear();
  FPFiscNFe.LerServicoDeParams(ModeloPrefixo, UF, Ambiente, LayOutToNomeServico(FPLayout), Versao, URL, Servico,
                               SoapAction);
  // Versao is a by-value parameter, so the version reaches the caller only through VersaoServico.
  VersaoServico = TFiscDFe::VersaoParaTexto(Versao);
}

std::string TNFeWebService::UFDoServico(int cUF) const {
  switch (FPConfiguracoesNFe.Geral().FormaEmissao) {
    case TdfTipoEmissao::teSVCAN: return "SVC-AN";
    case TdfTipoEmissao::teSVCRS: return "SVC-RS";
    default: return CodigoUFToSigla(cUF);
  }
}

std::string TNFeWebService::GerarVersaoDadosSoap() {
  // A version already set by DefinirURL or LerServico wins; the parameters are consulted only when
  // none is there.
  if (VersaoServico.empty()) VersaoServico = FPFiscNFe.LerVersaoDeParams(FPLayout);
  return "<versaoDados>" + VersaoServico + "</versaoDados>";
}

void TNFeWebService::ExtrairRetWS(std::initializer_list<const char*> nomes) {
  RetWS = ConteudoDoPrimeiro(RetornoWS, nomes);
}

}  // namespace nfe

namespace nfe {

void TNFeWebService::CopiarOpcoesGerador(TGeradorOpcoes& Opcoes) const {
  const TGeralConfNFe& geral = FPConfiguracoesNFe.Geral();
  Opcoes.FormatoAlerta = geral.FormatoAlerta();
  Opcoes.RetirarAcentos = geral.RetirarAcentos;
  Opcoes.RetirarEspacos = geral.RetirarEspacos;
  Opcoes.IdentarXML = geral.IdentarXML;
  Opcoes.QuebraLinha = FPConfiguracoesNFe.WebServices().QuebradeLinha;
  // Reaches beyond Opcoes: the time zone is set through a free function, so it must be current
  // before the message's dates are written.
  DefinirFusoHorario(FPConfiguracoesNFe.WebServices().TimeZoneConf());
}

}  // namespace nfe
