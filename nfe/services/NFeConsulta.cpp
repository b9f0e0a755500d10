/*
 * Queries the situation of one access key and carries the answer into a loaded note and the saved
 * files. DefinirURL derives model, state and environment, and has to run before DefinirDadosMsg,
 * which writes its TpAmb into the request. TratarResposta parses RetWS into the public fields,
 * then hands over to AtualizarNota when notes are loaded, or to SalvarEventos when there are none
 * and saving is on. Event texts are cut from RetWS itself rather than rebuilt from the parsed
 * collection, so signed events keep the characters they arrived with.
 */
#include "nfe/services/NFeConsulta.h"

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NFeRecepcao.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RequisicoesNFe.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

bool ProcessadaOuCancelada(int cStat) { return TFiscNFe::CstatProcessado(cStat) || TFiscNFe::CstatCancelada(cStat); }

// The text between the opening tag of the first `nome` element and its end.
std::string ConteudoDoElemento(const std::string& elemento) {
  const std::size_t abre = elemento.find('>');
  const std::size_t fecha = elemento.rfind("</");
  return abre == std::string::npos || fecha == std::string::npos || fecha < abre
             ? std::string()
             : elemento.substr(abre + 1, fecha - abre - 1);
}

// The text of the first element called tag, found only if its opening tag has no attributes; empty
// when it is absent or unclosed. The 2 stands for the two angle brackets: for CNPJ the value
// starts 6 characters after the match.
std::string Campo(const std::string& xml, const std::string& tag) {
  const std::size_t i = xml.find("<" + tag + ">");
  const std::size_t f = i == std::string::npos ? i : xml.find("</" + tag + ">", i);
  return f == std::string::npos ? std::string() : xml.substr(i + tag.size() + 2, f - i - tag.size() - 2);
}

// The versao attribute of the element's opening tag; empty when it has none.
std::string VersaoDoElemento(const std::string& elemento) {
  const std::size_t fimTag = elemento.find('>');
  const std::size_t v = elemento.find("versao=\"");
  // An attribute found beyond the first closing bracket belongs to a nested element and does not
  // count. The 8 below is the length of the attribute name with its equals sign and opening quote.
  if (v == std::string::npos || v > fimTag) return {};
  const std::size_t fim = elemento.find('"', v + 8);
  return fim == std::string::npos ? std::string() : elemento.substr(v + 8, fim - v - 8);
}

}  // namespace

TNFeConsulta::TNFeConsulta(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner, TStatusFiscNFe::stNFeConsulta, TLayOut::LayNfeConsulta), notas_(ANotasFiscais) {
  Clear();
}

// Resets the results of the last query but leaves chave_, TpAmb and ExtrairEventos, so a key set
// beforehand survives.
void TNFeConsulta::Clear() {
  TNFeWebService::Clear();
  ArqEnv = "ped-sit";
  ArqResp = "sit";
  Protocolo.clear();
  XMotivo.clear();
  versao.clear();
  verAplic.clear();
  DhRecbto = rtl::TDateTime();
  cStat = cUF = 0;
  RetNFeDFe.clear();
  protNFe = TProcNFe();
  retCancNFe = TRetCancNFe();
  procEventoNFe.Clear();
}

void TNFeConsulta::NFeChave(const std::string& valor) {
  if (valor == chave_) return;
  // The check comes before the assignment, so a refused value leaves the previous key in place.
  // Anything but digits is dropped first, which lets a key written with spaces or dots through.
  const std::string digitos = rtl::OnlyDigits(valor);
  if (!ConferirChaveAcesso(digitos)) throw EFiscNFeException("Chave \"" + valor + "\" inválida.");
  chave_ = digitos;
}

void TNFeConsulta::DefinirURL() {
  // Characters 21 and 22 of the key hold the model, so a key of model 65 goes to the NFCe services
  // even when the configuration says 55. Another model, or a key that is not 44 long, falls back
  // to the configured one.
  const std::string modelo = chave_.size() == 44 ? chave_.substr(20, 2) : std::string();
  const TConfiguracoesNFe& c = FPConfiguracoesNFe;
  const std::string prefixo = modelo == "65" ? "NFCe" : modelo == "55" ? "NFe" : ModeloDFToPrefixo(c.Geral().ModeloDF());
  cUF = CodigoUFDaChave(chave_);
  // The first loaded note decides the environment; the configuration counts only when no note is
  // loaded.
  TpAmb = notas_.Count() == 0 ? c.WebServices().Ambiente : notas_.Items(0).NFe().Ide.tpAmb;
  LerServico(prefixo, UFDoServico(cUF), TpAmb, VersaoDFToDbl(c.Geral().VersaoDF));
}

void TNFeConsulta::DefinirServicoEAction() {
  if (Servico.empty()) Servico = MontarNameSpaceWSDL() + "NFeConsultaProtocolo4";
  if (SoapAction.empty()) SoapAction = Servico + "/nfeConsultaNF";
}

std::string TNFeConsulta::MontarUFSoap() { return "<cUF>" + std::to_string(CodigoUFDaChave(chave_)) + "</cUF>"; }

void TNFeConsulta::DefinirDadosMsg() {
  TConsSitNFe pedido;
  CopiarOpcoesGerador(pedido.Gerador.Opcoes);
  pedido.tpAmb = TpAmb;
  pedido.chNFe = chave_;
  pedido.Versao = VersaoServico;
  if (!pedido.GerarXML()) Recusar("Consulta inválida: " + rtl::Join(pedido.Gerador.ListaDeAlertas, "\r\n"));
  DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

bool TNFeConsulta::TratarResposta() {
  ExtrairRetWS({"NfeConsultaNF2Result", "NfeConsultaNFResult", "nfeResultMsg"});
  ConferirRetorno();
  TRetConsSitNFe resposta;
  resposta.Leitor.Arquivo(RetWS);
  if (!resposta.LerXml()) throw EFiscDFeException("Resposta da consulta da NF-e ilegível:\r\n" + RetWS);
  versao = resposta.versao;
  TpAmb = resposta.tpAmb;
  verAplic = resposta.verAplic;
  cStat = resposta.cStat;
  XMotivo = resposta.xMotivo;
  cUF = resposta.cUF;
  Msg = XMotivo;
  bool protocoloAchado = false;
  // Protocolo, DhRecbto and Msg are settled by precedence: the older cancellation record, then
  // cancellation events, which overwrite it, and the authorisation only if neither was found.
  if (resposta.retCancNFe.cStat > 0) {
    retCancNFe = resposta.retCancNFe;
    retCancNFe.versao = resposta.versao;
    Protocolo = retCancNFe.nProt;
    DhRecbto = retCancNFe.dhRecbto;
    Msg = resposta.xMotivo;
    protocoloAchado = true;
  }
  protNFe = resposta.protNFe;
  if (resposta.procEventoNFe.Count() > 0) {
    // Moved out of resposta, so AtualizarNota must not look for the events there.
    procEventoNFe = std::move(resposta.procEventoNFe);
    for (int i = 0; i < procEventoNFe.Count(); ++i) {
      const TRetEventoNFe& evento = procEventoNFe.Items(i).RetEventoNFe;
      for (int j = 0; j < evento.retEvento.Count(); ++j) {
        const TRetInfEvento& r = evento.retEvento.Items(j).RetInfEvento;
        // Other events, such as a correction letter, leave the protocol alone. With several
        // cancellation events the last one in the answer wins.
        if (r.tpEvento != TdfTpEvento::teCancelamento && r.tpEvento != TdfTpEvento::teCancSubst) continue;
        protocoloAchado = true;
        Protocolo = r.nProt;
        DhRecbto = r.dhRegEvento;
        Msg = r.xMotivo;
      }
    }
  }
  if (!protocoloAchado && !protNFe.nProt.empty()) {
    Protocolo = protNFe.nProt;
    DhRecbto = protNFe.dhRecbto;
    Msg = protNFe.xMotivo;
  }
  // The fields above are filled from a readable answer whatever its status; notes and event files
  // are touched only for a processed or cancelled one.
  if (!ProcessadaOuCancelada(cStat)) return false;
  if (notas_.Count() > 0) {
    AtualizarNota(resposta);
  } else if (ExtrairEventos && FPConfiguracoesNFe.Arquivos().Salvar) {
    SalvarEventos(TextoDosEventos());
  }
  return true;
}

void TNFeConsulta::AtualizarNota(const TRetConsSitNFe& resposta) {
  NotaFiscal* nota = NotaDaChave(notas_, chave_);
  if (nota == nullptr) return;
  TGeralConfNFe& geral = FPConfiguracoesNFe.Geral();
  const bool cancelada = TFiscNFe::CstatCancelada(cStat);
  // A cancelled answer is held back here when AtualizarXMLCancelado is off, yet the next line lets
  // it through if the authorisation's own status counts as processed. Such a note then takes the
  // else branch below, which keeps the authorisation data.
  bool atualizar = !resposta.XMLprotNFe.empty() && !(cancelada && !geral.AtualizarXMLCancelado);
  atualizar = atualizar || TFiscNFe::CstatProcessado(protNFe.cStat);
  if (!protNFe.chNFe.empty() || TFiscNFe::CstatConfirmada(protNFe.cStat))
    ConferirProtocolo(*nota, protNFe.chNFe, protNFe.digVal, protNFe.cStat);
  TProcNFe& p = nota->NFe().ProcNFe;
  // The note takes the query's status even when the rest of its protocol is not updated.
  p.cStat = cStat;
  if (atualizar) {
    // Here the cancellation's protocol and date replace those of the authorisation and the note
    // generates its XML again; the other branch gives GerarNFeProc the protocol text as received.
    if (cancelada && geral.AtualizarXMLCancelado) {
      p.tpAmb = TpAmb;
      p.verAplic = verAplic;
      p.chNFe = resposta.chNfe;
      p.xMotivo = XMotivo;
      p.dhRecbto = DhRecbto;
      p.nProt = Protocolo;
      p.digVal = protNFe.digVal;
      p.Versao = protNFe.Versao;
      nota->GerarXML();
    } else {
      p.tpAmb = protNFe.tpAmb;
      p.verAplic = protNFe.verAplic;
      p.chNFe = protNFe.chNFe;
      p.dhRecbto = protNFe.dhRecbto;
      p.nProt = protNFe.nProt;
      p.digVal = protNFe.digVal;
      // A cancelled note keeps its authorisation in the XML but reads as cancelled.
      p.cStat = cancelada ? cStat : protNFe.cStat;
      p.xMotivo = protNFe.xMotivo;
      p.Versao = protNFe.Versao;
      p.cMsg = protNFe.cMsg;
      p.xMsg = protNFe.xMsg;
      GerarNFeProc(FPFiscNFe, *nota, nota->XMLOriginal(), rtl::ReplaceAll(resposta.XMLprotNFe, "'", "\""),
                   protNFe.Versao.empty() ? VersaoServico : protNFe.Versao);
    }
  }
  // Emptied first, so an answer without events leaves no document from an earlier query and no
  // NFeDFe file is written. The note's XML is read after the update above, not before it.
  RetNFeDFe.clear();
  const std::string eventos = TextoDosEventos();
  if (!eventos.empty()) {
    const std::string procNFe = ConteudoDoElemento(ElementoXML(nota->XMLOriginal(), "nfeProc"));
    RetNFeDFe = std::string(kDeclaracaoUtf8) + "<NFeDFe><procNFe versao=\"" + versao + "\">" + procNFe +
                "</procNFe><procEventoNFe versao=\"" + versao + "\">" + eventos + "</procEventoNFe></NFeDFe>";
  }
  TArquivosConfNFe& a = FPConfiguracoesNFe.Arquivos();
  // RetNFeDFe is already built at this point, so the caller has it even when nothing is saved.
  if (!a.Salvar || !atualizar) return;
  const TNFe& nfe = nota->NFe();
  const rtl::TDateTime data = a.EmissaoPathNFe ? nfe.Ide.dEmi : FPConfiguracoesNFe.WebServices().Agora();
  const std::string pasta = a.GetPathNFe(data, nfe.Emit.CNPJCPF, nfe.Emit.IE, nfe.Ide.modelo);
  if (!RetNFeDFe.empty()) FPFiscNFe.Gravar(NomeArquivoDeDigitos(pasta, chave_, "-NFeDFe.xml"), RetNFeDFe);
  SalvarNFeProc(FPFiscNFe, *nota);
  if (ExtrairEventos) SalvarEventos(eventos);
}

std::string TNFeConsulta::TextoDosEventos() const {
  const std::size_t inicio = RetWS.find("<procEventoNFe");
  if (inicio == std::string::npos) return {};
  const std::size_t fim = RetWS.find("</retConsSitNFe", inicio);
  return RetWS.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

void TNFeConsulta::SalvarEventos(const std::string& eventos) {
  const std::string fecha = "</procEventoNFe>";
  for (std::size_t p = eventos.find("<procEventoNFe"); p != std::string::npos;
       p = eventos.find("<procEventoNFe", p + 1)) {
    // An unclosed element ends the loop: if no closing tag follows it, none is left for a later
    // element either.
    const std::size_t f = eventos.find(fecha, p);
    if (f == std::string::npos) break;
    const std::string elemento = eventos.substr(p, f + fecha.size() - p);
    // The event's own layout version (1.00), not the query's: the saved file must pass its schema.
    const std::string proprio = VersaoDoElemento(elemento);
    const std::string documento = "<procEventoNFe versao=\"" + (proprio.empty() ? versao : proprio) + "\" xmlns=\"" +
                                  FPFiscNFe.GetNameSpaceURI() + "\">" + ConteudoDoElemento(elemento) +
                                  "</procEventoNFe>";
    // The file name comes from the 52 characters after the ID prefix of the first Id attribute;
    // the 6 skips the matched text itself.
    const std::size_t id = elemento.find("Id=\"ID");
    const std::string digitos = id == std::string::npos ? std::string() : elemento.substr(id + 6, 52);
    bool ok = false;
    const TdfTpEvento tipo = StrToTpEventoNFe(ok, Campo(elemento, "tpEvento"));
    const std::string pasta = FPConfiguracoesNFe.Arquivos().GetPathEvento(tipo, Campo(elemento, "CNPJ"));
    const std::string nome = NomeArquivoDeDigitos(pasta, digitos, "-procEventoNFe.xml");
    // An unusable identifier skips this event alone; the loop goes on with the next.
    if (nome.empty()) {
      FazerLog("Evento da consulta não salvo: identificador \"" + digitos + "\" não é de um evento.", false);
      continue;
    }
    FPFiscNFe.Gravar(nome, documento);
  }
}

std::string TNFeConsulta::MontarMsgLog() {
  return "Versão Layout: " + versao + " \r\nIdentificador: " + chave_ + " \r\nAmbiente: " +
         TipoAmbienteToStr(TpAmb) + " \r\nVersão Aplicativo: " + verAplic + " \r\nStatus Código: " +
         std::to_string(cStat) + " \r\nStatus Descrição: " + XMotivo + " \r\nUF: " + CodigoUFToSigla(cUF) +
         " \r\nChave Acesso: " + chave_ + " \r\nRecebimento: " + DataHoraDoLog(DhRecbto, false) +
         " \r\nProtocolo: " + Protocolo + " \r\nDigest Value: " + protNFe.digVal + " \r\n";
}

}  // namespace nfe
