/*
 * Runs one security code operation against the web service: the overrides here supply the service
 * name, the request text and the reading of the answer to the base class. The caller sets the
 * operation's fields beforehand and afterwards finds the parsed answer in retorno_, which is
 * replaced both on a reset and when an answer is handled.
 */
#include "nfe/services/AdministrarCSCNFCe.h"

#include "nfe/model/FiscDFeException.h"
#include "nfe/services/FiscNFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TFiscNFe& AOwner)
    : TNFeWebService(AOwner, TStatusFiscNFe::stAdmCSCNFCe, TLayOut::LayAdministrarCSCNFCe) {
  Clear();
}

void TAdministrarCSCNFCe::Clear() {
  TNFeWebService::Clear();
  ArqEnv = "ped-csc";
  ArqResp = "csc";
  // The request fields, such as indOP and idCsc, keep their values through a reset. A reference
  // taken earlier from retAdmCSCNFCe() is no longer valid after this.
  retorno_ = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::DefinirServicoEAction() {
  Servico = MontarNameSpaceWSDL() + "CscNFCe";
  SoapAction = Servico + "/admCscNFCe";
}

void TAdministrarCSCNFCe::DefinirDadosMsg() {
  TAdmCSCNFCe pedido;
  CopiarOpcoesGerador(pedido.Gerador.Opcoes);
  pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
  pedido.raizCNPJ = RaizCNPJ;
  pedido.indOP = indOP;
  pedido.idCsc = idCsc;
  pedido.codigoCsc = codigoCsc;
  pedido.Versao = VersaoServico;
  if (!pedido.GerarXML())
    Recusar("Pedido de administração do CSC inválido: " + rtl::Join(pedido.Gerador.ListaDeAlertas, "\r\n"));
  DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

bool TAdministrarCSCNFCe::TratarResposta() {
  ExtrairRetWS({"cscNFCeResult", "nfeResultMsg"});
  ConferirRetorno();
  retorno_ = std::make_unique<TRetAdmCSCNFCe>();
  retorno_->Leitor.Arquivo(RetWS);
  // An unreadable answer raises, while a readable one outside 150 to 153 returns false with its
  // reason already in Msg.
  if (!retorno_->LerXml()) throw EFiscDFeException("Resposta da administração do CSC ilegível:\r\n" + RetWS);
  Msg = retorno_->xMotivo;
  return retorno_->cStat >= 150 && retorno_->cStat <= 153;
}

std::string TAdministrarCSCNFCe::MontarMsgLog() {
  return "Versão Layout: " + retorno_->versao + " \r\nAmbiente: " + TipoAmbienteToStr(retorno_->tpAmb) +
         " \r\nStatus Código: " + std::to_string(retorno_->cStat) + " \r\nStatus Descrição: " + retorno_->xMotivo +
         " \r\n";
}

std::string TAdministrarCSCNFCe::MontarMsgErro(const std::exception&) {
  return "WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace nfe
