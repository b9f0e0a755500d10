/*
 * Asks for a range of note numbers to be voided and keeps the signed request together with its
 * answer. Justificativa checks its text when it is set, while DefinirURL checks the model just
 * before the services are looked up. DefinirDadosMsg builds and signs the request and records its
 * ID, from which TratarResposta later names the file, so the answer can be handled only after the
 * request has been built.
 */
#include "nfe/services/NFeInutilizacao.h"

#include "nfe/model/FiscDFeException.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/InutNFe.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"

namespace nfe {


TNFeInutilizacao::TNFeInutilizacao(TFiscNFe& AOwner)
    : TNFeWebService(AOwner, TStatusFiscNFe::stNFeInutilizacao, TLayOut::LayNfeInutilizacao) {
  ArqEnv = "ped-inu";
  ArqResp = "inu";
}

void TNFeInutilizacao::Clear() {
  TNFeWebService::Clear();
  versao.clear();
  verAplic.clear();
  xMotivo.clear();
  cStat = cUF = 0;
  dhRecbto = rtl::TDateTime();
  procInut_.clear();
}

void TNFeInutilizacao::Justificativa(const std::string& valor) {
  const std::string t = rtl::Trim(valor);
  // A refusal the log handler treats keeps the previous justification.
  if (t.empty())
    return GerarException("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica");
  // Characters are counted, not bytes: "Numeração erro" takes 16 bytes in UTF-8 but has 14
  // characters, so it is refused.
  if (rtl::Utf8Length(t) < 15)
    return GerarException(
        "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres");
  justificativa_ = t;
}

void TNFeInutilizacao::DefinirURL() {
  // Emptied before the lookup, so that nothing from an earlier call with the other model remains.
  VersaoServico.clear();
  URL.clear();
  if (Modelo != 55 && Modelo != 65) throw EFiscNFeException("Modelo Inválido: " + std::to_string(Modelo));
  TConfiguracoesNFe& c = FPConfiguracoesNFe;
  LerServico(Modelo == 65 ? "NFCe" : "NFe", c.WebServices().UF(), c.WebServices().Ambiente,
             VersaoDFToDbl(c.Geral().VersaoDF));
}

void TNFeInutilizacao::DefinirServicoEAction() {
  if (Servico.empty()) Servico = MontarNameSpaceWSDL() + "NFeInutilizacao4";
  if (SoapAction.empty()) SoapAction = Servico + "/nfeInutilizacaoNF";
}

void TNFeInutilizacao::DefinirDadosMsg() {
  TConfiguracoesNFe& c = FPConfiguracoesNFe;
  TinutNFe pedido;
  CopiarOpcoesGerador(pedido.Gerador.Opcoes);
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
    Recusar("Falha na geração da Inutilização: " + rtl::Join(pedido.Gerador.ListaDeAlertas, "\r\n"));
  AssinarDadosMsg(pedido.Gerador.ArquivoFormatoXML, "inutNFe", "infInut",
                  "Falha ao assinar Inutilização Nota Fiscal Eletrônica ");
  // MontarPrefixoArquivo takes the digits of this ID, so file names are right only once the
  // request has been generated.
  ID = pedido.ID;
}

bool TNFeInutilizacao::TratarResposta() {
  ExtrairRetWS({"nfeInutilizacaoNF2Result", "nfeInutilizacaoNFResult", "nfeResultMsg"});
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
  // Both statuses produce the document, but the method returns true for 102 alone.
  if (cStat == 102 || cStat == 563) {
    // Request and answer are joined as they stand, so DadosMsg must still hold the signed text
    // that was sent.
    procInut_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"" + VersaoServico + "\" xmlns=\"" +
                FPFiscNFe.GetNameSpaceURI() + "\">" + DadosMsg + RetWS + "</ProcInutNFe>";
    TArquivosConfNFe& a = FPConfiguracoesNFe.Arquivos();
    // The CNPJ takes part in the folder only when folders are separated by it; otherwise an empty
    // one is passed.
    std::string pasta = a.GetPathInu(a.SepararPorCNPJ ? CNPJ : std::string());
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    NomeArquivo = pasta + MontarPrefixoArquivo() + "-procInutNFe.xml";
    // NomeArquivo is set even when saving is off, so a filled name does not prove that the file
    // exists.
    if (a.Salvar) FPFiscNFe.Gravar(NomeArquivo, procInut_);
  }
  return cStat == 102;
}

std::string TNFeInutilizacao::MontarPrefixoArquivo() { return rtl::Trim(rtl::OnlyDigits(ID)); }

std::string TNFeInutilizacao::MontarMsgLog() {
  return "Versão Layout: " + versao + " \r\nAmbiente: " + TipoAmbienteToStr(TpAmb) + " \r\nVersão Aplicativo: " +
         verAplic + " \r\nStatus Código: " + std::to_string(cStat) + " \r\nStatus Descrição: " + xMotivo +
         " \r\nUF: " + CodigoUFToSigla(cUF) + " \r\nRecebimento: " + DataHoraDoLog(dhRecbto) + " \r\n";
}

}  // namespace nfe
