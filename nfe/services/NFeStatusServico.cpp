/*
 * Asks the authority of the configured state and environment whether it is operating and keeps the
 * answer in public fields. The request needs no note, only the settings. Reading the answer can
 * also move its receipt time back an hour and store the average time in the shared settings, where
 * the receipt polling takes its first wait.
 */
#include "nfe/services/NFeStatusServico.h"

#include <cmath>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/RequisicoesNFe.h"
#include "nfe/services/RespostasNFe.h"
#include "nfe/services/TextoXml.h"

namespace nfe {

TNFeStatusServico::TNFeStatusServico(TFiscNFe& AOwner)
    : TNFeWebService(AOwner, TStatusFiscNFe::stNFeStatusServico, TLayOut::LayNfeStatusServico) {
  ArqEnv = "ped-sta";
  ArqResp = "sta";
}

void TNFeStatusServico::Clear() {
  TNFeWebService::Clear();
  versao.clear();
  verAplic.clear();
  xMotivo.clear();
  xObs.clear();
  cStat = cUF = TMed = 0;
  dhRecbto = dhRetorno = rtl::TDateTime();
}

void TNFeStatusServico::DefinirServicoEAction() {
  // Only blanks get the default; values already present are kept.
  if (Servico.empty()) Servico = MontarNameSpaceWSDL() + "NFeStatusServico4";
  if (SoapAction.empty()) SoapAction = Servico + "/nfeStatusServicoNF";
}

void TNFeStatusServico::DefinirDadosMsg() {
  TConsStatServ pedido(VersaoServico);
  pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
  pedido.cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
  DadosMsg = pedido.GerarXML();
}

bool TNFeStatusServico::TratarResposta() {
  ExtrairRetWS({"nfeStatusServicoNF2Result", "NfeStatusServicoNFResult", "nfeResultMsg"});
  ConferirRetorno();
  TRetConsStatServ resposta;
  resposta.XmlRetorno = RetWS;
  if (!resposta.LerXml()) throw EFiscDFeException("Resposta do serviço de status ilegível:\r\n" + RetWS);
  versao = resposta.versao;
  tpAmb = resposta.tpAmb;
  verAplic = resposta.verAplic;
  cStat = resposta.cStat;
  xMotivo = resposta.xMotivo;
  cUF = resposta.cUF;
  dhRecbto = resposta.dhRecbto;
  // The answer's time is the authority's wall clock: set against the legal
  // time of its state now, whatever the computer's zone.
  const rtl::TDateTime agora = AgoraNoFuso({TTimeZoneModoDeteccao::tzUF, {}}, cUF);
  // TDateTime counts days, so the difference times 1440 gives minutes: an answer one hour ahead
  // yields 60.
  const double minutos = std::round((dhRecbto.Value() - agora.Value()) * 24 * 60);
  // An empty DominioSVRS turns the correction off; it is tested first because an empty text would
  // be found in any URL. The 50 minute margin leaves ordinary clock drift alone.
  if (!DominioSVRS.empty() && URL.find(DominioSVRS) != std::string::npos && std::abs(minutos) > 50 &&
      !EmHorarioDeVerao(cUF, dhRecbto))
    dhRecbto = rtl::TDateTime(dhRecbto.Value() - 1.0 / 24);
  TMed = resposta.tMed;
  dhRetorno = resposta.dhRetorno;
  xObs = resposta.xObs;
  Msg = xMotivo + "\r\n" + xObs;
  TWebServicesConf& ws = FPConfiguracoesNFe.WebServices();
  // Seconds become milliseconds, so a TMed of 2 gives 2000. A negative value is taken as 0, since
  // the cast to unsigned would turn it into a huge wait.
  if (ws.AjustaAguardaConsultaRet) ws.AguardarConsultaRet = static_cast<unsigned>(TMed > 0 ? TMed : 0) * 1000;
  // The fields are filled whatever the status; false can simply mean the service answered that it
  // is not operating.
  return cStat == 107;
}

std::string TNFeStatusServico::MontarMsgLog() {
  return "Versão Layout: " + versao + " \r\nAmbiente: " + TipoAmbienteToStr(tpAmb) + "\r\nVersão Aplicativo: " +
         verAplic + " \r\nStatus Código: " + std::to_string(cStat) + "\r\nStatus Descrição: " + xMotivo +
         "\r\nUF: " + CodigoUFToSigla(cUF) + "\r\nRecebimento: " + DataHoraDoLog(dhRecbto) +
         "\r\nTempo Médio: " + std::to_string(TMed) + "\r\nRetorno: " + DataHoraDoLog(dhRetorno) +
         "\r\nObservação: " + xObs + "\r\n";
}

// The exception's own text is left out: whatever failed, the user reads the same message.
std::string TNFeStatusServico::MontarMsgErro(const std::exception&) {
  return "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace nfe
