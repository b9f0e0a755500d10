/*
 * Asks the national environment for the documents in which a company is interested, then names,
 * lists and saves what comes back. The overridden steps set the address, the action and the
 * request body, and the base class carries the call; DefinirDadosMsg reads VersaoServico, which
 * must be set by then. TratarResposta gives the answer to a TRetDistDFeInt and walks through its
 * items, taking the file name and folder from the schema of each. That reader stays in retorno_,
 * from which the log message and the caller take the results.
 */
#include "nfe/services/DistribuicaoDFe.h"

#include "nfe/model/FiscDFeException.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using enum TSchemaDFe;

// These two groups decide which documents ought to have a file name and which saving option
// applies to them.
bool DeEvento(TSchemaDFe s) { return s == schresEvento || s == schprocEventoNFe; }
bool DeNota(TSchemaDFe s) { return s == schresNFe || s == schprocNFe; }

}  // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TFiscNFe& AOwner)
    : TNFeWebService(AOwner, TStatusFiscNFe::stDistDFeInt, TLayOut::LayDistDFeInt) {
  // Also creates retorno_, so retDistDFeInt and MontarMsgLog have an object to read even before
  // the first answer.
  Clear();
}

// The base class goes first because the names set below replace its values. The query fields
// (cUFAutor, CNPJCPF, ultNSU, NSU, chNFe) keep their contents. listaArqs_ is emptied here, while
// TratarResposta only adds to it.
void TDistribuicaoDFe::Clear() {
  TNFeWebService::Clear();
  ArqEnv = "con-dist-dfe";
  ArqResp = "dist-dfe";
  BodyElement = "nfeDistDFeInteresse";
  HeaderElement.clear();
  nomeArq_.clear();
  listaArqs_.clear();
  retorno_ = std::make_unique<TRetDistDFeInt>("NFe");
}

void TDistribuicaoDFe::DefinirURL() {
  const std::string chave = rtl::OnlyDigits(chNFe);
  // Characters 21 and 22 of a 44-digit key hold the model, "55" or "65". Without a whole key, or
  // with another model, the configured model chooses the section of the services table.
  const std::string modelo = chave.size() == 44 ? chave.substr(20, 2) : std::string();
  const std::string prefixo =
      modelo == "65" ? "NFCe" : modelo == "55" ? "NFe" : ModeloDFToPrefixo(FPConfiguracoesNFe.Geral().ModeloDF());
  LerServico(prefixo, "AN", FPConfiguracoesNFe.WebServices().Ambiente,
             VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF));
}

void TDistribuicaoDFe::DefinirServicoEAction() {
  Servico = MontarNameSpaceWSDL() + "NFeDistribuicaoDFe";
  SoapAction = Servico + "/nfeDistDFeInteresse";
}

void TDistribuicaoDFe::DefinirDadosMsg() {
  TDistDFeInt pedido(VersaoServico, "xmlns=\"" + FPFiscNFe.GetNameSpaceURI() + "\"", "nfeDadosMsg", "consChNFe",
                     "chNFe", true);
  // The options must be in place before GerarXML runs, since they govern how it writes.
  CopiarOpcoesGerador(pedido.Gerador.Opcoes);
  pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
  pedido.cUFAutor = cUFAutor;
  pedido.CNPJCPF = rtl::Trim(CNPJCPF);
  pedido.ultNSU = rtl::Trim(ultNSU);
  pedido.NSU = rtl::Trim(NSU);
  pedido.Chave = rtl::Trim(chNFe);
  // Recusar does not return, so DadosMsg never receives a request that raised an alert.
  if (!pedido.GerarXML())
    Recusar("Pedido de distribuição de DF-e inválido: " + rtl::Join(pedido.Gerador.ListaDeAlertas, "\r\n"));
  DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

std::string TDistribuicaoDFe::NomeDoDocumento(const TdocZipCollectionItem& item) const {
  switch (item.schema) {
    case schresNFe: return NomeArquivoDeDigitos({}, item.resDFe.chDFe, "-resNFe.xml");
    case schprocNFe: return NomeArquivoDeDigitos({}, item.resDFe.chDFe, "-nfe.xml");
    case schresEvento: {
      const TresEvento& e = item.resEvento;
      // The summary has no Id, so the same digits are put together here: event type, key and
      // sequence, where sequence 1 becomes "01".
      const std::string id = TpEventoToStr(e.tpEvento) + e.chDFe + DoisDigitos(e.nSeqEvento);
      return NomeArquivoDeDigitos({}, id, "-resEventoNFe.xml");
    }
    // The Id begins with the letters "ID"; only its digits go into the name.
    case schprocEventoNFe: return NomeArquivoDeDigitos({}, rtl::OnlyDigits(item.procEvento.Id), "-procEventoNFe.xml");
    default: return {};
  }
}

std::string TDistribuicaoDFe::PastaDoDocumento(const TdocZipCollectionItem& item) {
  TArquivosConfNFe& a = FPConfiguracoesNFe.Arquivos();
  rtl::TDateTime data = FPConfiguracoesNFe.WebServices().Agora();
  // With this option the folder follows the document's own date. The fields of the kinds not read
  // are zero, so the first date that is not zero belongs to the document at hand; if all are zero,
  // the zero date goes on.
  if (a.EmissaoPathNFe) {
    data = item.resDFe.dhEmi;
    if (data.IsZero()) data = item.resEvento.dhEvento;
    if (data.IsZero()) data = item.procEvento.dhEvento;
  }
  switch (item.schema) {
    case schresNFe:
    case schprocNFe: return a.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, item.resDFe.IE, data);
    case schresEvento:
      return a.GetPathDownloadEvento(item.resEvento.tpEvento, item.resDFe.xNome, item.resEvento.CNPJCPF,
                                     item.resDFe.IE, data);
    case schprocEventoNFe:
      return a.GetPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome, item.procEvento.CNPJ,
                                     item.resDFe.IE, data);
    default: return {};
  }
}

bool TDistribuicaoDFe::TratarResposta() {
  ExtrairRetWS({"nfeDistDFeInteresseResult", "nfeResultMsg"});
  ConferirRetorno();
  // A new reader for each answer, because LerXml adds to docZip without emptying it.
  retorno_ = std::make_unique<TRetDistDFeInt>("NFe");
  retorno_->Leitor.Arquivo(RetWS);
  if (!retorno_->LerXml()) throw EFiscDFeException("Resposta da distribuição de DF-e ilegível:\r\n" + RetWS);
  TArquivosConfNFe& a = FPConfiguracoesNFe.Arquivos();
  for (int i = 0; i < retorno_->docZip.Count(); ++i) {
    TdocZipCollectionItem& item = retorno_->docZip.Items(i);
    // Emptied on each turn so that a skipped document does not show the name of the one before it;
    // after the loop NomeArq tells only of the last item.
    nomeArq_.clear();
    if (!item.Erro.empty()) FazerLog(item.Erro + " Não foi salvo.", false);
    if (item.XML.empty()) continue;
    const std::string nome = NomeDoDocumento(item);
    // A note or event without a name has an invalid key or id, and that is logged. Other kinds
    // have no name by design and are passed over silently further down.
    if (nome.empty() && (DeNota(item.schema) || DeEvento(item.schema))) {
      FazerLog("Documento do NSU " + item.NSU + " não salvo: a chave ou o identificador que traz não é válido.",
               false);
      continue;
    }
    const std::string pasta = PastaDoDocumento(item);
    if (nome.empty()) continue;
    // The slash is added only where the folder lacks one, and an empty folder leaves the bare
    // name.
    nomeArq_ = (pasta.empty() || pasta.back() == '/' ? pasta : pasta + "/") + nome;
    item.NomeArq = nomeArq_;
    listaArqs_.push_back(nomeArq_);
    // Names are listed even when nothing is written. Notes need only Salvar; events need
    // SalvarEvento as well.
    if (a.Salvar && (DeNota(item.schema) || a.SalvarEvento)) FPFiscNFe.Gravar(nomeArq_, item.XML);
  }
  Msg = retorno_->xMotivo;
  // The result depends on cStat alone: an item that could not be read or saved does not turn the
  // call into a failure.
  return retorno_->cStat == 137 || retorno_->cStat == 138;
}

std::string TDistribuicaoDFe::MontarMsgLog() {
  const TRetDistDFeInt& r = *retorno_;
  return "Versão Layout: " + r.versao + " \r\nAmbiente: " + TipoAmbienteToStr(r.tpAmb) + " \r\nVersão Aplicativo: " +
         r.verAplic + " \r\nStatus Código: " + std::to_string(r.cStat) + " \r\nStatus Descrição: " + r.xMotivo +
         " \r\nResposta: " + DataHoraDoLog(r.dhResp) + " \r\nÚltimo NSU: " + r.ultNSU + " \r\nMáximo NSU: " +
         r.maxNSU + " \r\n";
}

std::string TDistribuicaoDFe::MontarMsgErro(const std::exception&) {
  return "WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace nfe
