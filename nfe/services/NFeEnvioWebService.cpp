/*
 * Puts XML written by the caller through the common service steps: DefinirURL refuses an address
 * outside the services table, and the remaining steps pass on the caller's SOAP action and text.
 */
#include "nfe/services/NFeEnvioWebService.h"

#include "nfe/readers/Leitor.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/TextoXml.h"

namespace nfe {

TNFeEnvioWebService::TNFeEnvioWebService(TFiscNFe& AOwner)
    : TNFeWebService(AOwner, TStatusFiscNFe::stEnvioWebService, TLayOut::LayNfeStatusServico) {
  Clear();
}

void TNFeEnvioWebService::Clear() {
  TNFeWebService::Clear();
  ArqEnv.clear();
  ArqResp.clear();
  versao_.clear();
}

void TNFeEnvioWebService::DefinirURL() {
  if (!FPFiscNFe.EnderecoDosServicos(URLEnvio))
    Recusar("Endereço \"" + URLEnvio + "\" não pertence a nenhum serviço da tabela de serviços: envio recusado.");
  URL = URLEnvio;
}

void TNFeEnvioWebService::DefinirServicoEAction() {
  SoapAction = SoapActionEnvio;
  Servico = SoapAction;
}

void TNFeEnvioWebService::DefinirDadosMsg() {
  TLeitor leitor;
  leitor.Grupo(XMLEnvio);
  versao_ = leitor.rAtributo("versao").AsString();
  // The text goes out unchanged; only its versao attribute is read, for GerarVersaoDadosSoap.
  DadosMsg = XMLEnvio;
}

bool TNFeEnvioWebService::TratarResposta() {
  ExtrairRetWS({"Body"});
  ConferirRetorno();
  // True says nothing about the status inside the answer, which the caller has to read.
  return true;
}

std::string TNFeEnvioWebService::MontarMsgErro(const std::exception&) {
  return "WebService: " + Servico + "\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace nfe
