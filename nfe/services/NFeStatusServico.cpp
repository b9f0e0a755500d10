#include "nfe/services/NFeStatusServico.h"

#include "nfe/services/FiscNFe.h"
#include "nfe/services/RequisicoesNFe.h"
#include "nfe/services/RespostasNFe.h"

namespace nfe {

namespace {

// The element of that name in the answer text, with its tags; empty when absent.
std::string Elemento(const std::string& texto, const std::string& nome) {
  std::size_t inicio = texto.find("<" + nome);
  while (inicio != std::string::npos) {
    const char depois = texto[inicio + 1 + nome.size()];
    if (depois == ' ' || depois == '>') break;
    inicio = texto.find("<" + nome, inicio + 1);
  }
  const std::string fecha = "</" + nome + ">";
  const std::size_t fim = inicio == std::string::npos ? inicio : texto.find(fecha, inicio);
  return fim == std::string::npos ? std::string() : texto.substr(inicio, fim + fecha.size() - inicio);
}

}  // namespace

TNFeStatusServico::TNFeStatusServico(TFiscNFe& AOwner) : TDFeWebService(AOwner), nfe_(AOwner) {
  ArqEnv = "ped-sta";
  ArqResp = "sta";
}

void TNFeStatusServico::DefinirURL() {
  TConfiguracoesNFe& c = nfe_.Configuracoes();
  double versao = VersaoDFToDbl(c.Geral().VersaoDF);
  URL.clear();
  nfe_.LerServicoDeParams(ModeloDFToPrefixo(c.Geral().ModeloDF()), c.WebServices().UF(), c.WebServices().Ambiente,
                          "NfeStatusServico", versao, URL, Servico, SoapAction);
  VersaoServico = TFiscDFe::VersaoParaTexto(versao);
  // From layout 4.00 the services take no SOAP header.
  HeaderElement = versao >= 4.00 ? "" : "nfeCabecMsg";
}

void TNFeStatusServico::DefinirServicoEAction() {
  if (Servico.empty()) Servico = MontarNameSpaceWSDL() + "NFeStatusServico4";
  if (SoapAction.empty()) SoapAction = Servico + "/nfeStatusServicoNF";
}

void TNFeStatusServico::DefinirDadosMsg() {
  TConsStatServ pedido(VersaoServico);
  pedido.tpAmb = nfe_.Configuracoes().WebServices().Ambiente;
  pedido.cUF = nfe_.Configuracoes().WebServices().UFCodigo();
  DadosMsg = pedido.GerarXML();
}

bool TNFeStatusServico::TratarResposta() {
  RetWS = Elemento(RetornoWS, "retConsStatServ");
  ConferirRetorno();
  TRetConsStatServ resposta;
  resposta.XmlRetorno = RetWS;
  if (!resposta.LerXml()) throw EFiscDFeException("Resposta do serviço de status ilegível.");
  versao = resposta.versao;
  tpAmb = resposta.tpAmb;
  verAplic = resposta.verAplic;
  cStat = resposta.cStat;
  xMotivo = resposta.xMotivo;
  cUF = resposta.cUF;
  dhRecbto = resposta.dhRecbto;
  TMed = resposta.tMed;
  dhRetorno = resposta.dhRetorno;
  xObs = resposta.xObs;
  Msg = xMotivo;
  return cStat == 107;
}

std::string TNFeStatusServico::MontarMsgLog() {
  return "Status Serviço: " + std::to_string(cStat) + " - " + xMotivo;
}

}  // namespace nfe
