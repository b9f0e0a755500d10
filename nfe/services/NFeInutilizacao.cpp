#include "nfe/services/NFeInutilizacao.h"

#include "nfe/model/FiscDFeException.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/InutNFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

// The answer element of that name with its tags; empty when absent.
std::string Elemento(const std::string& texto, const std::string& nome) {
  std::size_t inicio = texto.find("<" + nome);
  while (inicio != std::string::npos && texto[inicio + 1 + nome.size()] != ' ' && texto[inicio + 1 + nome.size()] != '>')
    inicio = texto.find("<" + nome, inicio + 1);
  const std::string fecha = "</" + nome + ">";
  const std::size_t fim = inicio == std::string::npos ? inicio : texto.find(fecha, inicio);
  return fim == std::string::npos ? std::string() : texto.substr(inicio, fim + fecha.size() - inicio);
}

}  // namespace

TNFeInutilizacao::TNFeInutilizacao(TFiscNFe& AOwner) : TDFeWebService(AOwner), nfe_(AOwner) {
  ArqEnv = "ped-inu";
  ArqResp = "inu";
}

void TNFeInutilizacao::Justificativa(const std::string& valor) {
  const std::string t = rtl::Trim(valor);
  if (t.empty()) GerarException("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica");
  if (rtl::Utf8Length(t) < 15)
    GerarException(
        "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres");
  justificativa_ = t;
}

void TNFeInutilizacao::DefinirURL() {
  VersaoServico.clear();
  URL.clear();
  if (Modelo != 55 && Modelo != 65) throw EFiscNFeException("Modelo Inválido: " + std::to_string(Modelo));
  TConfiguracoesNFe& c = nfe_.Configuracoes();
  double versao = VersaoDFToDbl(c.Geral().VersaoDF);
  nfe_.LerServicoDeParams(Modelo == 65 ? "NFCe" : "NFe", c.WebServices().UF(), c.WebServices().Ambiente,
                          "NfeInutilizacao", versao, URL, Servico, SoapAction);
  VersaoServico = TFiscDFe::VersaoParaTexto(versao);
  HeaderElement = versao >= 4.00 ? "" : "nfeCabecMsg";
}

void TNFeInutilizacao::DefinirServicoEAction() {
  if (Servico.empty()) Servico = MontarNameSpaceWSDL() + "NFeInutilizacao4";
  if (SoapAction.empty()) SoapAction = Servico + "/nfeInutilizacaoNF";
}

void TNFeInutilizacao::DefinirDadosMsg() {
  TConfiguracoesNFe& c = nfe_.Configuracoes();
  TinutNFe pedido;
  pedido.Gerador.Opcoes.RetirarAcentos = c.Geral().RetirarAcentos;
  pedido.Gerador.Opcoes.RetirarEspacos = c.Geral().RetirarEspacos;
  pedido.Gerador.Opcoes.IdentarXML = c.Geral().IdentarXML;
  pedido.Gerador.Opcoes.FormatoAlerta = c.Geral().FormatoAlerta();
  pedido.Gerador.Opcoes.QuebraLinha = c.WebServices().QuebradeLinha;
  pedido.tpAmb = c.WebServices().Ambiente;
  pedido.cUF = c.WebServices().UFCodigo();
  pedido.ano = Ano;
  pedido.CNPJ = CNPJ;
  pedido.modelo = Modelo;
  pedido.serie = Serie;
  pedido.nNFIni = NumeroInicial;
  pedido.nNFFin = NumeroFinal;
  pedido.xJust = justificativa_;
  pedido.Versao = VersaoServico;
  if (!pedido.GerarXML())
    GerarException("Falha na geração da Inutilização: " + rtl::Join(pedido.Gerador.ListaDeAlertas, "\r\n"));
  AssinarDadosMsg(pedido.Gerador.ArquivoFormatoXML, "inutNFe", "infInut",
                  "Falha ao assinar Inutilização Nota Fiscal Eletrônica ");
  ID = pedido.ID;
}

bool TNFeInutilizacao::TratarResposta() {
  RetWS = Elemento(RetornoWS, "retInutNFe");
  ConferirRetorno();
  TRetInutNFe resposta;
  resposta.Arquivo = RetWS;
  if (!resposta.LerXml()) throw EFiscDFeException("Resposta da inutilização ilegível.");
  versao = resposta.versao;
  TpAmb = resposta.tpAmb;
  verAplic = resposta.verAplic;
  cStat = resposta.cStat;
  xMotivo = resposta.xMotivo;
  cUF = resposta.cUF;
  dhRecbto = resposta.dhRecbto;
  Protocolo = resposta.nProt;
  Msg = xMotivo;
  if (cStat == 102 || cStat == 563) {
    procInut_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"" + VersaoServico + "\" xmlns=\"" +
                nfe_.GetNameSpaceURI() + "\">" + DadosMsg + RetWS + "</ProcInutNFe>";
    TArquivosConfNFe& a = nfe_.Configuracoes().Arquivos();
    std::string pasta = a.GetPathInu(a.SepararPorCNPJ ? CNPJ : std::string());
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    NomeArquivo = pasta + MontarPrefixoArquivo() + "-procInutNFe.xml";
    if (a.Salvar) nfe_.Gravar(NomeArquivo, procInut_);
  }
  return cStat == 102;
}

std::string TNFeInutilizacao::MontarPrefixoArquivo() { return rtl::Trim(rtl::OnlyDigits(ID)); }

std::string TNFeInutilizacao::MontarMsgLog() {
  return "Versão Layout: " + versao + "\r\nAmbiente: " + TipoAmbienteToStr(TpAmb) + "\r\nVersão Aplicativo: " +
         verAplic + "\r\nStatus Código: " + std::to_string(cStat) + "\r\nStatus Descrição: " + xMotivo + "\r\n";
}

}  // namespace nfe
