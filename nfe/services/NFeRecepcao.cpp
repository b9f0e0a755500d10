/*
 * Sends a batch of signed notes, queries its receipt and ties the protocols that come back to
 * their notes. TNFeRecepcao builds the enviNFe message and reads one of two answers: a receipt
 * number, which the receipt queries take through Recibo, or, for a synchronous send, the protocol
 * itself. TNFeRetRecepcao repeats the query while the batch is in processing; TNFeRecibo asks
 * once. Both protocol paths keep one order: find the note by key, check key and digest, copy the
 * protocol, build the nfeProc, save. The first loaded note settles layout version, model and state
 * for the whole batch.
 */
#include "nfe/services/NFeRecepcao.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "nfe/model/FiscDFeException.h"
#include "nfe/services/Compactacao.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RequisicoesNFe.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

// In bytes, 512000, held against DadosMsg as it will be sent: with Zipado that is the Base64 text
// of the compressed batch, not the XML. A message of exactly this size still passes.
constexpr std::size_t kTamanhoMaximoLote = 500 * 1024;

// Blocks the calling thread; zero returns at once.
void Aguardar(unsigned milissegundos) {
  if (milissegundos > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milissegundos));
}

// Any model other than 65 counts as NF-e.
TdfModeloDF ModeloDaNota(const NotaFiscal& nota) {
  return nota.NFe().Ide.modelo == 65 ? TdfModeloDF::moNFCe : TdfModeloDF::moNFe;
}

// Model, state and environment of the batch: the first note's, checked
// against the settings, or the configured ones.
struct TDestino {
  TdfModeloDF modelo;
  int cUF;
};

// One batch goes to one address, so the first note speaks for the rest, and the other notes are
// not compared here. With a note loaded, its own state wins over the configured one; only a
// differing environment is refused, before any address is chosen.
TDestino DestinoDoLote(TNotasFiscais& notas, const TConfiguracoesNFe& c) {
  if (notas.Count() == 0) return {c.Geral().ModeloDF(), c.WebServices().UFCodigo()};
  const TNFe& nfe = notas.Items(0).NFe();
  if (nfe.Ide.tpAmb != c.WebServices().Ambiente)
    throw EFiscNFeException(
        "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)");
  return {ModeloDaNota(notas.Items(0)), nfe.Ide.cUF};
}

// The protocol record of a note, as a receipt or query answer gives it.
void CopiarProtocolo(TProcNFe& destino, const TProtDFeCollectionItem& p) {
  destino.tpAmb = p.tpAmb;
  destino.verAplic = p.verAplic;
  destino.chNFe = p.chDFe;
  destino.dhRecbto = p.dhRecbto;
  destino.nProt = p.nProt;
  destino.digVal = p.digVal;
  destino.cStat = p.cStat;
  destino.xMotivo = p.xMotivo;
  destino.cMsg = p.cMSg;
  destino.xMsg = p.xMsg;
}

// Leaves tpAmb as it is; the status goes back to 0 and the texts to empty, as if no protocol had
// been read.
void LimparProtocolo(TProcNFe& p) {
  p.verAplic.clear();
  p.chNFe.clear();
  p.dhRecbto = rtl::TDateTime();
  p.nProt.clear();
  p.digVal.clear();
  p.cStat = 0;
  p.xMotivo.clear();
  p.cMsg = 0;
  p.xMsg.clear();
}

// The authorisation layout when it applies to the batch, else the older reception one.
TLayOut LayoutDoLote(TdfVersaoDF versao, const TDestino& destino, bool retorno) {
  // The same test decides for the send and for the receipt query, so both fall on the same family
  // of services for the same version, model and state.
  if (TFiscNFe::EhAutorizacao(versao, destino.modelo, destino.cUF))
    return retorno ? TLayOut::LayNfeRetAutorizacao : TLayOut::LayNfeAutorizacao;
  return retorno ? TLayOut::LayNfeRetRecepcao : TLayOut::LayNfeRecepcao;
}

// Every occurrence of `de`, in any letter case, becomes `para`.
std::string SubstituirSemCaixa(std::string texto, const std::string& de, const std::string& para) {
  // Positions found in the lowered copy are used on the original, which relies on LowerCase
  // keeping the length. Each search resumes after the inserted text, so a `para` that contains
  // `de` is not replaced again; `de` must not be empty.
  const std::string alvo = rtl::LowerCase(de);
  for (std::size_t p = rtl::LowerCase(texto).find(alvo); p != std::string::npos;
       p = rtl::LowerCase(texto).find(alvo, p + para.size()))
    texto.replace(p, de.size(), para);
  return texto;
}

// Service names for layouts below 4.00; from 4.00 on the callers build their own.
std::string ServicoAutorizacao(TLayOut layout, const std::string& ns, bool retorno) {
  if (layout == TLayOut::LayNfeAutorizacao || layout == TLayOut::LayNfeRetAutorizacao)
    return ns + (retorno ? "NfeRetAutorizacao" : "NfeAutorizacao");
  return ns + (retorno ? "NfeRetRecepcao2" : "NfeRecepcao2");
}

}  // namespace

NotaFiscal* NotaDaChave(TNotasFiscais& notas, const std::string& chave) {
  // Keys are compared by digits alone, so a prefix of letters in the answer does no harm. A key
  // without digits matches no note, not even one whose own NumID is empty.
  const std::string digitos = rtl::OnlyDigits(chave);
  for (int i = 0; i < notas.Count() && !digitos.empty(); ++i)
    if (notas.Items(i).NumID() == digitos) return &notas.Items(i);
  return nullptr;
}

TdfVersaoDF VersaoDFDasNotas(TNotasFiscais& notas, TdfVersaoDF configurada) {
  if (notas.Count() == 0) return configurada;
  bool ok = false;
  // The version in the note's XML wins over the settings; a number that DblToVersaoDF does not
  // recognise falls back to the configured version.
  const TdfVersaoDF v = DblToVersaoDF(ok, notas.Items(0).NFe().infNFe.Versao());
  return ok ? v : configurada;
}

void ConferirProtocolo(const NotaFiscal& nota, const std::string& chNFe, const std::string& digVal, int cStat) {
  if (rtl::OnlyDigits(chNFe) != nota.NumID())
    throw EFiscNFeException("Protocolo da chave " + chNFe + " recebido para o documento " + nota.NumID() + ".");
  // A confirmed status must bring the digest, so an empty one is refused there. With other
  // statuses an absent digest passes, but one that is present must still match.
  const bool exigido = TFiscNFe::CstatConfirmada(cStat);
  if ((exigido || !digVal.empty()) && digVal != nota.NFe().Signature.DigestValue)
    throw EFiscNFeException("DigestValue do documento " + nota.NumID() + " não confere.");
}

void GerarNFeProc(TFiscNFe& componente, NotaFiscal& nota, const std::string& XMLNFe, const std::string& XMLprotNFe,
                  const std::string& Versao) {
  TProcNFe proc;
  // The note is embedded in a larger document, and XML allows a declaration only at the very
  // start.
  proc.XML_NFe = RetirarDeclaracaoXML(XMLNFe);
  proc.XML_prot = XMLprotNFe;
  proc.Versao = Versao;
  proc.Gerador.Opcoes.IdentarXML = componente.Configuracoes().Geral().IdentarXML;
  if (!proc.GerarXML())
    throw EFiscNFeException("Falha ao montar a NF-e processada " + nota.NumID() + ": " +
                            rtl::Join(proc.Gerador.ListaDeAlertas, "; "));
  // Reached only when generation succeeded: after a failure the note keeps the XML it had.
  nota.XMLOriginal(proc.Gerador.ArquivoFormatoXML);
}

void SalvarNFeProc(TFiscNFe& componente, NotaFiscal& nota) {
  const std::string padrao = nota.CalcularNomeArquivoCompleto();
  std::error_code erro;
  // The error_code overload does not throw on a path that can't be examined; such a path counts as
  // not existing.
  const bool existe = !nota.NomeArq.empty() && std::filesystem::exists(nota.NomeArq, erro);
  // A note loaded from an existing file under another name is written twice: over that file here,
  // and by GravarXML below. When the name is already the standard one only this write happens, and
  // a note without a file name goes to GravarXML alone.
  if (existe || (!nota.NomeArq.empty() && nota.NomeArq == padrao))
    componente.Gravar(nota.NomeArq, nota.XMLOriginal());
  if (nota.NomeArq != padrao) nota.GravarXML();
}

// ---------------------------------------------------------------- TNFeRecepcao

TNFeRecepcao::TNFeRecepcao(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner, TStatusFiscNFe::stNFeRecepcao, TLayOut::LayNfeRecepcao), notas_(ANotasFiscais) {
  // Creates the two answer objects and sets the file names. A virtual call inside a constructor
  // runs this class's own version.
  Clear();
}

// Resets what an answer fills in. The batch number, Sincrono and Zipado belong to the request and
// keep their values.
void TNFeRecepcao::Clear() {
  TNFeWebService::Clear();
  ArqEnv = "env-lot";
  ArqResp = "rec";
  versao.clear();
  verAplic.clear();
  xMotivo.clear();
  Protocolo.clear();
  recibo_.clear();
  cStat = cUF = TMed = 0;
  dhRecbto = rtl::TDateTime();
  retornoSincrono_ = std::make_unique<TRetConsSitNFe>();
  retorno_ = std::make_unique<TretEnvNFe>();
}

std::string TNFeRecepcao::Lote() const { return rtl::Trim(lote_); }
std::string TNFeRecepcao::Recibo() const { return rtl::Trim(recibo_); }

// The limits follow the configured model, not the model of the notes: one note for NFC-e, fifty
// for NF-e, so a batch of 51 is refused.
void TNFeRecepcao::PrepararServico() {
  const int quantidade = notas_.Count();
  if (FPConfiguracoesNFe.Geral().ModeloDF() == TdfModeloDF::moNFCe) {
    // NFC-e forces the synchronous mode, and the flag stays set on the object for later sends.
    Sincrono = true;
    if (quantidade > 1)
      Recusar("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: " +
              std::to_string(quantidade));
  } else if (quantidade > 50) {
    Recusar("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: " +
            std::to_string(quantidade));
  }
  // Set ahead of the base step because VersaoDoServico and the hooks that define address, service
  // and message all read it.
  versaoDF_ = VersaoDFDasNotas(notas_, FPConfiguracoesNFe.Geral().VersaoDF);
  TNFeWebService::PrepararServico();
}

void TNFeRecepcao::DefinirURL() {
  const TDestino destino = DestinoDoLote(notas_, FPConfiguracoesNFe);
  TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
  // DefinirServicoEAction and DefinirDadosMsg branch on this layout, so it has to be chosen before
  // they run.
  FPLayout = LayoutDoLote(versaoDF_, destino, false);
  LerServico(ModeloDFToPrefixo(destino.modelo), UFDoServico(destino.cUF), TpAmb, VersaoDFToDbl(versaoDF_));
}

void TNFeRecepcao::DefinirServicoEAction() {
  // From 4.00 on, a service or action already filled in is kept and only a blank one gets the
  // default; below 4.00 both are overwritten.
  if (versaoDF_ >= TdfVersaoDF::ve400) {
    if (Servico.empty()) Servico = MontarNameSpaceWSDL() + "NFeAutorizacao4";
    if (SoapAction.empty()) SoapAction = Servico + "/nfeAutorizacaoLote";
  } else {
    Servico = ServicoAutorizacao(FPLayout, MontarNameSpaceWSDL(), false);
    SoapAction = Servico;
  }
  // The compressed variant has its own action: the 4.00 default then ends in
  // "/nfeAutorizacaoLoteZIP", while an older authorisation service ends in
  // "NfeAutorizacaoLoteZip". The body element has to change along with it.
  if (Zipado) SoapAction += versaoDF_ >= TdfVersaoDF::ve400 ? "ZIP" : "LoteZip";
  BodyElement = Zipado ? "nfeDadosMsgZip" : "nfeDadosMsg";
}

void TNFeRecepcao::DefinirDadosMsg() {
  const std::string lote = Lote();
  // Between 1 and 15 digits once trimmed: "000123" passes, while "12-3" or a blank number is
  // refused.
  if (lote.empty() || lote.size() > 15 || !rtl::IsAllDigits(lote))
    Recusar("Número do lote inválido: \"" + lote + "\" (até 15 dígitos).");
  // Stays empty, and so out of the message, for an older reception layout that has no such
  // element.
  std::string indSinc;
  if (FPLayout == TLayOut::LayNfeAutorizacao || FPConfiguracoesNFe.Geral().ModeloDF() == TdfModeloDF::moNFCe ||
      versaoDF_ == TdfVersaoDF::ve310 || versaoDF_ == TdfVersaoDF::ve400)
    indSinc = std::string("<indSinc>") + (Sincrono ? "1" : "0") + "</indSinc>";
  std::string notas;
  for (int i = 0; i < notas_.Count(); ++i) {
    const std::string& assinado = notas_.Items(i).XMLAssinado();
    const std::size_t inicio = assinado.find("<NFe");
    // A missing opening tag makes `fim` npos as well, so the single test below covers both tags.
    const std::size_t fim = inicio == std::string::npos ? inicio : assinado.find("</NFe>", inicio);
    if (fim == std::string::npos) Recusar("NF-e assinada não encontrada no XML da nota " + std::to_string(i + 1));
    // Copies the element byte for byte, since any change to the signed content would invalidate
    // its signature, and leaves out whatever surrounds it. The 6 is the length of "</NFe>": with
    // `inicio` 38 and `fim` 5000, 4968 bytes are taken.
    notas.append(assinado, inicio, fim + 6 - inicio);
  }
  DadosMsg = "<enviNFe xmlns=\"" + FPFiscNFe.GetNameSpaceURI() + "\" versao=\"" + VersaoServico + "\"><idLote>" +
             lote + "</idLote>" + indSinc + notas + "</enviNFe>";
  // Must come before the size check, which applies to what is really sent. The declaration goes
  // inside the compressed text because the result is a document of its own.
  if (Zipado) DadosMsg = CodificarBase64(ComprimirGzip(kDeclaracaoUtf8 + DadosMsg));
  if (DadosMsg.size() > kTamanhoMaximoLote)
    Recusar("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: " + std::to_string(DadosMsg.size() / 1024) +
            " Kbytes");
  // A receipt from an earlier batch must not pass for this one's; MontarPrefixoArquivo would name
  // the files after it.
  recibo_.clear();
}

// Tells which form of answer to read, not just what was asked: NF-e in 2.00 or 3.00 gets the
// receipt form even with Sincrono set.
bool TNFeRecepcao::RespostaSincrona() const {
  const bool antiga = FPConfiguracoesNFe.Geral().ModeloDF() == TdfModeloDF::moNFe &&
                      (versaoDF_ == TdfVersaoDF::ve200 || versaoDF_ == TdfVersaoDF::ve300);
  return Sincrono && !antiga;
}

// In the receipt form, true means only that the batch was received (103) and Recibo is filled; no
// note has a protocol yet. In the synchronous form, true means the note was processed, which its
// status in cStat then qualifies.
bool TNFeRecepcao::TratarResposta() {
  ExtrairRetWS({"nfeAutorizacaoLoteResult", "nfeAutorizacaoResult", "nfeAutorizacaoLoteZipResult", "nfeResultMsg",
                "nfeResultMsgZip", "nfeRecepcaoLote2Result"});
  ConferirRetorno();
  if (!RespostaSincrona()) {
    retorno_ = std::make_unique<TretEnvNFe>();
    retorno_->Leitor.Arquivo(RetWS);
    if (!retorno_->LerXml()) throw EFiscDFeException("Resposta do envio do lote ilegível:\r\n" + RetWS);
    versao = retorno_->versao;
    TpAmb = retorno_->tpAmb;
    verAplic = retorno_->verAplic;
    cStat = retorno_->cStat;
    xMotivo = retorno_->xMotivo;
    cUF = retorno_->cUF;
    dhRecbto = retorno_->infRec.dhRecbto;
    TMed = retorno_->infRec.tMed;
    recibo_ = retorno_->infRec.nRec;
    Msg = xMotivo;
    return cStat == 103;
  }

  // The synchronous answer carries the note's protocol as a protocol query does.
  const std::string de =
      rtl::LowerCase(RetWS).find("retenvinfe") != std::string::npos ? "retEnviNFe" : "retConsReciNFe";
  // Renaming the root lets TRetConsSitNFe read the answer: "<retEnviNFe versao=..." becomes
  // "<retConsSitNFe versao=...", and the closing tag changes too. RetWS itself stays untouched for
  // the error text.
  const std::string texto = SubstituirSemCaixa(RetWS, de, "retConsSitNFe");
  retornoSincrono_ = std::make_unique<TRetConsSitNFe>();
  retornoSincrono_->Leitor.Arquivo(texto);
  if (!retornoSincrono_->LerXml()) throw EFiscDFeException("Resposta do envio do lote ilegível:\r\n" + RetWS);
  const TRetConsSitNFe& r = *retornoSincrono_;
  versao = r.versao;
  TpAmb = r.tpAmb;
  verAplic = r.verAplic;
  recibo_ = r.nRec;
  cUF = r.cUF;
  dhRecbto = r.dhRecbto;
  // The note's own status hides the batch's: a batch at 104 with a protocol at 100 shows 100.
  // Without a protocol status, the batch's code and reason remain, so a refusal of the whole batch
  // is still reported.
  cStat = r.protNFe.cStat > 0 ? r.protNFe.cStat : r.cStat;
  xMotivo = !r.protNFe.xMotivo.empty() ? r.protNFe.xMotivo : r.xMotivo;
  Msg = xMotivo;
  // Tests r.cStat because the cStat field may already hold the protocol's code. On false the notes
  // are left unchanged.
  if (r.cStat != 104 || !TFiscNFe::CstatProcessado(r.protNFe.cStat)) return false;
  Protocolo = r.protNFe.nProt;
  // A synchronous batch holds one note: the protocol must be its own.
  if (notas_.Count() == 0) return true;
  NotaFiscal* nota = NotaDaChave(notas_, r.protNFe.chNFe);
  // A key that belongs to no loaded note is set against the first one, so that ConferirProtocolo
  // refuses it with both keys in the message.
  if (nota == nullptr) nota = &notas_.Items(0);
  ConferirProtocolo(*nota, r.protNFe.chNFe, r.protNFe.digVal, r.protNFe.cStat);
  // Filled only after the check, so a protocol that fails it leaves the note's record as it was.
  TProcNFe& p = nota->NFe().ProcNFe;
  p.tpAmb = r.tpAmb;
  p.verAplic = r.verAplic;
  p.chNFe = r.protNFe.chNFe;
  p.dhRecbto = r.protNFe.dhRecbto;
  p.nProt = r.protNFe.nProt;
  p.digVal = r.protNFe.digVal;
  p.cStat = r.protNFe.cStat;
  p.xMotivo = r.protNFe.xMotivo;
  p.cMsg = r.protNFe.cMsg;
  p.xMsg = r.protNFe.xMsg;
  // Must precede the save, which writes the XML that this call puts into the note.
  GerarNFeProc(FPFiscNFe, *nota, nota->XMLAssinado(), r.XMLprotNFe, VersaoServico);
  const TArquivosConfNFe& a = FPConfiguracoesNFe.Arquivos();
  if (a.Salvar && (!a.SalvarApenasNFeProcessadas || nota->Processada())) SalvarNFeProc(FPFiscNFe, *nota);
  return true;
}

std::string TNFeRecepcao::MontarMsgLog() {
  if (RespostaSincrona())
    return "Versão Layout: " + versao + " \r\nAmbiente: " + TipoAmbienteToStr(TpAmb) + " \r\nVersão Aplicativo: " +
           verAplic + " \r\nStatus Código: " + std::to_string(cStat) + " \r\nStatus Descrição: " + xMotivo +
           " \r\nUF: " + CodigoUFToSigla(cUF) + " \r\ndhRecbto: " + DataHoraDoLog(dhRecbto, false) +
           " \r\nchNFe: " + (retornoSincrono_ ? retornoSincrono_->chNfe : std::string()) + " \r\n";
  return "Versão Layout: " + versao + " \r\nAmbiente: " + TipoAmbienteToStr(TpAmb) + " \r\nVersão Aplicativo: " +
         verAplic + " \r\nStatus Código: " + std::to_string(cStat) + " \r\nStatus Descrição: " + xMotivo +
         " \r\nUF: " + CodigoUFToSigla(cUF) + " \r\nRecibo: " + Recibo() + " \r\nRecebimento: " +
         DataHoraDoLog(dhRecbto) + " \r\nTempo Médio: " + std::to_string(TMed) + " \r\n";
}

std::string TNFeRecepcao::MontarPrefixoArquivo() {
  if (!RespostaSincrona()) return Lote();
  // A synchronous answer is filed by receipt when it brought one, else by batch number, and
  // ArqResp changes to match. The receipt form keeps the "rec" set in Clear.
  if (!Recibo().empty()) {
    ArqResp = "pro-rec";
    return Recibo();
  }
  ArqResp = "pro-lot";
  return Lote();
}

// ---------------------------------------------------------------- receipt query

TNFeConsultaRecibo::TNFeConsultaRecibo(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais, TStatusFiscNFe AStatus)
    : TNFeWebService(AOwner, AStatus, TLayOut::LayNfeRetRecepcao), notas_(ANotasFiscais) {}

std::string TNFeConsultaRecibo::Recibo() const { return rtl::Trim(recibo_); }

// The receipt number is kept, so the same receipt can be queried again after a Clear. The reader
// is replaced, which drops the protocols of the previous answer.
void TNFeConsultaRecibo::Clear() {
  TNFeWebService::Clear();
  ArqEnv = "ped-rec";
  ArqResp = "pro-rec";
  versao.clear();
  verAplic.clear();
  xMotivo.clear();
  xMsg.clear();
  cStat = cUF = cMsg = 0;
  retorno_ = std::make_unique<TRetConsReciDFe>("NFe");
}

void TNFeConsultaRecibo::PrepararServico() {
  versaoDF_ = VersaoDFDasNotas(notas_, FPConfiguracoesNFe.Geral().VersaoDF);
  TNFeWebService::PrepararServico();
}

void TNFeConsultaRecibo::DefinirURL() {
  const TDestino destino = DestinoDoLote(notas_, FPConfiguracoesNFe);
  TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
  // The `true` picks the return layout of the pair, the counterpart of the one used for sending.
  FPLayout = LayoutDoLote(versaoDF_, destino, true);
  LerServico(ModeloDFToPrefixo(destino.modelo), UFDoServico(destino.cUF), TpAmb, VersaoDFToDbl(versaoDF_));
}

void TNFeConsultaRecibo::DefinirServicoEAction() {
  if (versaoDF_ >= TdfVersaoDF::ve400) {
    if (Servico.empty()) Servico = MontarNameSpaceWSDL() + "NFeRetAutorizacao4";
    if (SoapAction.empty()) SoapAction = Servico + "/nfeRetAutorizacaoLote";
  } else {
    Servico = ServicoAutorizacao(FPLayout, MontarNameSpaceWSDL(), true);
    SoapAction = Servico;
  }
}

void TNFeConsultaRecibo::DefinirDadosMsg() {
  TConsReciDFe pedido(VersaoServico);
  CopiarOpcoesGerador(pedido.Gerador.Opcoes);
  pedido.tpAmb = TpAmb;
  pedido.nRec = Recibo();
  // The generator checks the request as it builds it; its alerts become the text of the refusal.
  if (!pedido.GerarXML()) Recusar("Recibo inválido para a consulta: " + rtl::Join(pedido.Gerador.ListaDeAlertas, "\r\n"));
  DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

void TNFeConsultaRecibo::LerResposta() {
  ExtrairRetWS({"nfeRetAutorizacaoResult", "nfeRetAutorizacaoLoteResult", "nfeResultMsg", "nfeRetRecepcao2Result"});
  ConferirRetorno();
  retorno_->Leitor.Arquivo(RetWS);
  // Raised before any field is assigned, so an unreadable answer does not leave the fields half
  // updated.
  if (!retorno_->LerXML()) throw EFiscDFeException("Resposta da consulta do recibo ilegível:\r\n" + RetWS);
  versao = retorno_->versao;
  TpAmb = retorno_->tpAmb;
  verAplic = retorno_->verAplic;
  cStat = retorno_->cStat;
  cUF = retorno_->cUF;
  xMotivo = retorno_->xMotivo;
  cMsg = retorno_->cMsg;
  xMsg = retorno_->xMsg;
  Msg = xMotivo;
}

std::string TNFeConsultaRecibo::MontarMsgLog() {
  return "Versão Layout: " + versao + " \r\nAmbiente: " + TipoAmbienteToStr(TpAmb) + " \r\nVersão Aplicativo: " +
         verAplic + " \r\nRecibo: " + Recibo() + " \r\nStatus Código: " + std::to_string(cStat) +
         " \r\nStatus Descrição: " + xMotivo + " \r\nUF: " + CodigoUFToSigla(cUF) + " \r\n";
}

// ---------------------------------------------------------------- TNFeRetRecepcao

TNFeRetRecepcao::TNFeRetRecepcao(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeConsultaRecibo(AOwner, ANotasFiscais, TStatusFiscNFe::stNFeRetRecepcao) {
  // Needed here because the base constructor leaves retorno_ null, and LerResposta and NFeRetorno
  // dereference it.
  Clear();
}

void TNFeRetRecepcao::Clear() {
  // Each request works on notes free of the previous answer's protocols.
  if (retorno_)
    for (int i = 0; i < retorno_->ProtDFe.Count(); ++i)
      if (NotaFiscal* nota = NotaDaChave(notas_, retorno_->ProtDFe.Items(i).chDFe))
        LimparProtocolo(nota->NFe().ProcNFe);
  // Comes last: it replaces retorno_, whose keys the loop above needs to find the notes.
  TNFeConsultaRecibo::Clear();
}

void TNFeRetRecepcao::PrepararServico() {
  TNFeConsultaRecibo::PrepararServico();
  // The polling as a whole keeps the component's status.
  FPFiscNFe.SetStatus(TStatusFiscNFe::stNFeRetRecepcao);
}

void TNFeRetRecepcao::EncerrarServico() {
  // Remembered across the base step so that closing one request does not change the status in the
  // middle of the polling; Executar sets it to idle at the end.
  const TStatusFiscNFe status = FPFiscNFe.Status();
  TNFeConsultaRecibo::EncerrarServico();
  FPFiscNFe.SetStatus(status);
}

// True here means "still in processing, ask again", not success; Executar uses it as its loop
// condition.
bool TNFeRetRecepcao::TratarResposta() {
  LerResposta();
  return cStat == 105;
}

bool TNFeRetRecepcao::Executar() {
  TWebServicesConf& ws = FPConfiguracoesNFe.WebServices();
  Pendente = false;
  FPFiscNFe.SetStatus(TStatusFiscNFe::stNFeRetRecepcao);
  // The destructor returns the component to idle on every way out, including an exception from
  // AplicarProtocolos.
  struct TOcioso {
    TFiscNFe& c;
    ~TOcioso() { c.SetStatus(TStatusFiscNFe::stIdle); }
  } ocioso{FPFiscNFe};
  Aguardar(ws.AguardarConsultaRet);
  bool emProcessamento = false;
  // Only the requests are inside the try. A key or digest mismatch found later by
  // AplicarProtocolos is not turned into a pending batch but reaches the caller.
  try {
    emProcessamento = TNFeConsultaRecibo::Executar();
    for (int tentativas = 0; emProcessamento && tentativas < ws.Tentativas(); ++tentativas) {
      // At least one second between requests, even with an interval of 0. With Tentativas at 5
      // there are up to 6 requests, counting the first.
      Aguardar(std::max(ws.IntervaloTentativas(), 1000u));
      emProcessamento = TNFeConsultaRecibo::Executar();
    }
  } catch (const std::exception& e) {
    // The batch was received: without an answer its notes stay pending.
    Pendente = true;
    Msg = "Lote recebido sob o recibo " + Recibo() + ", sem resultado da consulta: " + e.what() +
          "\r\nConsulte o recibo ou a chave das notas antes de qualquer novo envio.";
    return false;
  }
  if (cStat == 104) return AplicarProtocolos();
  // Attempts used up, or no status read at all: the outcome is unknown. Any other code is an
  // answer in itself and returns false with Pendente still false.
  if (emProcessamento || cStat == 0) {
    Pendente = true;
    Msg = "Lote recebido sob o recibo " + Recibo() + " ainda em processamento" +
          (xMotivo.empty() ? std::string() : " (" + xMotivo + ")") +
          ".\r\nConsulte o recibo ou a chave das notas antes de qualquer novo envio.";
  }
  return false;
}

// Works in two passes: the first attaches the protocols, the second goes over all loaded notes, so
// one that got no protocol is reported too. True needs just one confirmed note: with 1 of 3
// confirmed it returns true and Msg lists the other 2.
bool TNFeRetRecepcao::AplicarProtocolos() {
  TProtDFeCollection& protocolos = retorno_->ProtDFe;
  if (protocolos.Count() > 0) Msg = xMotivo = protocolos.Items(0).xMotivo;
  const TArquivosConfNFe& a = FPConfiguracoesNFe.Arquivos();
  for (int i = 0; i < protocolos.Count(); ++i) {
    const TProtDFeCollectionItem& p = protocolos.Items(i);
    NotaFiscal* nota = NotaDaChave(notas_, p.chDFe);
    // A protocol for a note that is not loaded is skipped, whereas the synchronous path raises.
    if (nota == nullptr) continue;
    // A mismatch ends the loop by exception; notes handled in earlier turns keep their protocols
    // and saved files.
    ConferirProtocolo(*nota, p.chDFe, p.digVal, p.cStat);
    // Copied for rejected notes as well, so that the summary below can show their code and reason;
    // only processed ones go on to an nfeProc.
    CopiarProtocolo(nota->NFe().ProcNFe, p);
    if (!TFiscNFe::CstatProcessado(p.cStat)) continue;
    GerarNFeProc(FPFiscNFe, *nota, nota->XMLAssinado(), p.XMLprotDFe, VersaoServico);
    if (a.Salvar && (!a.SalvarApenasNFeProcessadas || nota->Processada())) SalvarNFeProc(FPFiscNFe, *nota);
  }
  bool algumaConfirmada = false;
  std::string naoConfirmadas, denegadas;
  for (int i = 0; i < notas_.Count(); ++i) {
    NotaFiscal& n = notas_.Items(i);
    // Number, status and reason on one line, such as "123->100-" followed by the note's message.
    const std::string linha = std::to_string(n.NFe().Ide.nNF) + "->" + std::to_string(n.cStat()) + "-" + n.Msg() + "\r\n";
    algumaConfirmada = algumaConfirmada || n.Confirmada();
    if (!n.Confirmada()) naoConfirmadas += linha;
    if (n.Denegada()) denegadas += linha;
  }
  if (!naoConfirmadas.empty()) Msg = "Nota(s) não confirmadas:\r\n" + naoConfirmadas;
  // A denied note has a final protocol, but it is no authorisation.
  if (!denegadas.empty()) Msg += (naoConfirmadas.empty() ? "" : "\r\n") + std::string("Nota(s) denegadas:\r\n") + denegadas;
  // From here cStat is the first note's status, no longer the batch's 104, so callers must not
  // look for 104 after a successful polling.
  if (protocolos.Count() > 0) {
    ChaveNFe = protocolos.Items(0).chDFe;
    Protocolo = protocolos.Items(0).nProt;
    cStat = protocolos.Items(0).cStat;
  }
  return algumaConfirmada;
}

std::string TNFeRetRecepcao::MontarMsgLog() {
  return TNFeConsultaRecibo::MontarMsgLog() + "cMsg: " + std::to_string(cMsg) + " \r\nxMsg: " + xMsg + " \r\n";
}

// ---------------------------------------------------------------- TNFeRecibo

TNFeRecibo::TNFeRecibo(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeConsultaRecibo(AOwner, ANotasFiscais, TStatusFiscNFe::stNFeRecibo) {
  // Creates retorno_, as in TNFeRetRecepcao.
  Clear();
}

// The opposite sense to the polling: true means processed, and a batch still at 105 gives false
// with the answer's fields filled all the same.
bool TNFeRecibo::TratarResposta() {
  LerResposta();
  return cStat == 104;
}

}  // namespace nfe
