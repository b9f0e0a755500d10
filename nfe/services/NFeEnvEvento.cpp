/*
 * Sends a batch of events and turns each registered one into a processed document. DefinirURL
 * picks one address for the batch from its first event, DefinirDadosMsg cuts the generated XML
 * into events, signs them one by one and keeps the signed texts in assinados_, and TratarResposta
 * joins those texts to the matching answers. The batch itself belongs to the caller and is changed
 * in place: its items receive the protocol, status and document of their answers. The steps depend
 * on that order, because the processed document needs the text that was signed.
 */
#include "nfe/services/NFeEnvEvento.h"

#include "nfe/model/FiscDFeException.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using enum TdfTpEvento;

// The request schema of each event type: those the layout publishes, the
// generic event schema for the rest.
std::string SchemaDoEvento(TdfTpEvento tipo) {
  switch (tipo) {
    case teCCe: return "envCCe";
    case teCancelamento: return "envEventoCancNFe";
    case teCancSubst: return "envEventoCancSubst";
    case teEPECNFe: return "envEPEC";
    case teManifDestConfirmacao:
    case teManifDestCiencia:
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada: return "envConfRecebto";
    default: return "envEvento";
  }
}

// Events that go to the national environment rather than the key's state.
bool AmbienteNacional(TdfTpEvento tipo) {
  // The listed types stay with the state, and whatever is missing from the list goes to the
  // national environment, so a new event type handled by the states has to be added here.
  switch (tipo) {
    case teCCe:
    case teCancelamento:
    case tePedProrrog1:
    case tePedProrrog2:
    case teCanPedProrrog1:
    case teCanPedProrrog2:
    case teCancSubst: return false;
    default: return true;
  }
}

}  // namespace

TNFeEnvEvento::TNFeEnvEvento(TFiscNFe& AOwner, TEventoNFe& AEvento)
    : TNFeWebService(AOwner, TStatusFiscNFe::stNFeEvento, TLayOut::LayNFeEvento), evento_(AEvento) {
  ArqEnv = "ped-eve";
  ArqResp = "eve";
  Clear();
}

// Leaves evento_, idLote and assinados_ alone. The fresh EventoRetorno lets MontarMsgLog run
// before there is an answer.
void TNFeEnvEvento::Clear() {
  TNFeWebService::Clear();
  cStat = 0;
  xMotivo.clear();
  EventoRetorno = std::make_unique<TRetEventoNFe>();
}

void TNFeEnvEvento::DefinirURL() {
  if (evento_.Evento.Count() == 0) throw EFiscNFeException("Nenhum evento adicionado ao lote.");
  if (evento_.Evento.Count() > 20) throw EFiscNFeException("O lote de eventos tem mais de 20 eventos.");
  // The first event speaks for the whole batch: its key, type and environment choose the one
  // address that all the events are sent to.
  const TInfEvento& primeiro = evento_.Evento.Items(0).InfEvento;
  TConfiguracoesNFe& c = FPConfiguracoesNFe;
  // Reset on each call, since an earlier batch may have left one of the layouts chosen below.
  FPLayout = TLayOut::LayNFeEvento;
  CNPJ = primeiro.CNPJ;
  IE = primeiro.detEvento.IE;
  TpAmb = primeiro.tpAmb;
  const std::string chave = rtl::OnlyDigits(primeiro.chNFe);
  const std::string modelo = chave.size() >= 22 ? chave.substr(20, 2) : ModeloDFToStr(c.Geral().ModeloDF());
  std::string uf = UFDoServico(chave.size() >= 2 ? std::stoi(chave.substr(0, 2)) : c.WebServices().UFCodigo());
  // This type would otherwise count as national; with state code 35 and the NFCe model configured
  // it keeps the key's state and gets a layout of its own.
  if (primeiro.tpEvento == teEPECNFe && c.WebServices().UFCodigo() == 35 &&
      c.Geral().ModeloDF() == TdfModeloDF::moNFCe) {
    FPLayout = TLayOut::LayNFCeEPEC;
  } else if (AmbienteNacional(primeiro.tpEvento)) {
    FPLayout = TLayOut::LayNFeEventoAN;
    uf = "AN";
  }
  LerServico(modelo == "65" ? "NFCe" : "NFe", uf, TpAmb, VersaoDFToDbl(c.Geral().VersaoDF));
}

void TNFeEnvEvento::DefinirServicoEAction() {
  if (Servico.empty()) Servico = MontarNameSpaceWSDL() + "NFeRecepcaoEvento4";
  if (SoapAction.empty()) SoapAction = Servico + "/nfeRecepcaoEvento";
}

void TNFeEnvEvento::DefinirDadosMsg() {
  evento_.idLote = idLote;
  evento_.Versao = VersaoServico;
  // evento_ outlives this call, so alerts of an earlier attempt are removed first.
  evento_.Gerador.ListaDeAlertas.clear();
  CopiarOpcoesGerador(evento_.Gerador.Opcoes);
  // Set after the copy, so that the copied options cannot turn indentation back on.
  evento_.Gerador.Opcoes.IdentarXML = false;
  if (!evento_.GerarXML())
    throw EFiscNFeException("Falha na validação dos dados do Evento: " +
                            rtl::Join(evento_.Gerador.ListaDeAlertas, "\r\n"));
  const std::string& lote = evento_.Gerador.ArquivoFormatoXML;
  const std::size_t primeiro = lote.find("<evento ");
  // Everything before the first event serves as the head of the full batch and of the single-event
  // batches validated below.
  const std::string abertura = lote.substr(0, primeiro);
  assinados_.clear();
  std::string eventos;
  for (std::size_t p = primeiro; p != std::string::npos && p < lote.size();) {
    // Events are cut out, signed and appended in order; 9 is the length of the closing tag. The
    // validation below and TratarResposta pair assinados_[i] with event i, so the order has to
    // stay that of evento_.
    const std::size_t fim = lote.find("</evento>", p);
    if (fim == std::string::npos) break;
    std::string assinado;
    const std::string um = lote.substr(p, fim + 9 - p);
    try {
      assinado = FPFiscNFe.SSL().Assinar(um, "evento", "infEvento");
    } catch (const std::exception& e) {
      Recusar(std::string("Falha ao assinar o Envio de Evento \r\n") + e.what());
    }
    assinados_.push_back(assinado);
    eventos += assinado;
    p = lote.find("<evento ", fim);
  }
  DadosMsg = abertura + eventos + "</envEvento>";
  // Each event against its own schema, alone in a batch of its own.
  for (std::size_t i = 0; i < assinados_.size(); ++i) {
    const TdfTpEvento tipo = evento_.Evento.Items(static_cast<int>(i)).InfEvento.tpEvento;
    double v = 1.00;
    const std::string schema = FPFiscNFe.LocalizarArquivoSchema(SchemaDoEvento(tipo), v);
    if (schema.empty()) throw EFiscNFeException("Falha na validação da Mensagem do Evento: Schema do Evento não foi definido");
    std::string erros;
    if (!FPFiscNFe.SSL().Validar(abertura + assinados_[i] + "</envEvento>", schema, erros))
      throw EFiscNFeException("Falha na validação da Mensagem do Evento: " + erros);
  }
}

bool TNFeEnvEvento::TratarResposta() {
  evento_.idLote = idLote;
  ExtrairRetWS({"nfeRecepcaoEventoResult", "nfeRecepcaoEventoNFResult", "nfeResultMsg"});
  ConferirRetorno();
  EventoRetorno = std::make_unique<TRetEventoNFe>();
  EventoRetorno->Leitor.Arquivo(RetWS);
  if (!EventoRetorno->LerXml()) throw EFiscDFeException("Resposta do envio de eventos ilegível.");
  cStat = EventoRetorno->cStat;
  xMotivo = EventoRetorno->xMotivo;
  TpAmb = EventoRetorno->tpAmb;
  Msg = xMotivo;
  // 128 speaks for the batch alone; each event has a cStat of its own, tested further down. With
  // another status no event is matched.
  if (cStat != 128) return false;
  const std::string ns = FPFiscNFe.GetNameSpaceURI();
  for (int i = 0; i < evento_.Evento.Count(); ++i) {
    TInfEventoCollectionItem& item = evento_.Evento.Items(i);
    const TInfEvento& e = item.InfEvento;
    // The answer of this event: the same key, type and sequence.
    for (int j = 0; j < EventoRetorno->retEvento.Count(); ++j) {
      TRetInfEvento& r = EventoRetorno->retEvento.Items(j).RetInfEvento;
      if (r.chNFe != e.chNFe || r.tpEvento != e.tpEvento || r.nSeqEvento != e.nSeqEvento) continue;
      item.RetInfEvento.tpAmb = r.tpAmb;
      item.RetInfEvento.nProt = r.nProt;
      item.RetInfEvento.dhRegEvento = r.dhRegEvento;
      item.RetInfEvento.cStat = r.cStat;
      item.RetInfEvento.xMotivo = r.xMotivo;
      std::string proc;
      if ((r.cStat == 135 || r.cStat == 136 || r.cStat == 155) && static_cast<std::size_t>(i) < assinados_.size()) {
        const std::string& enviado = assinados_[static_cast<std::size_t>(i)];
        // The signed event goes in as it was sent, minus anything in front of its opening tag,
        // because a change inside it would break the signature. r.XML still holds the answer's
        // text here and must be read before it is replaced below.
        proc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"" + VersaoServico + "\" xmlns=\"" +
               ns + "\">" + enviado.substr(enviado.find("<evento ")) + "<retEvento versao=\"" + VersaoServico +
               "\">" + r.XML + "</retEvento></procEventoNFe>";
        if (FPConfiguracoesNFe.Arquivos().Salvar) {
          const TInfEvento& primeiro = evento_.Evento.Items(0).InfEvento;
          // The event type for the folder comes from the first event of the batch, CNPJ and IE
          // from this one.
          const std::string pasta = FPConfiguracoesNFe.Arquivos().GetPathEvento(primeiro.tpEvento, e.CNPJ, e.detEvento.IE);
          r.NomeArquivo = NomeArquivoDeDigitos(pasta, rtl::OnlyDigits(e.id), "-procEventoNFe.xml");
          item.RetInfEvento.NomeArquivo = r.NomeArquivo;
          if (!r.NomeArquivo.empty()) FPFiscNFe.Gravar(r.NomeArquivo, proc);
        }
      }
      // Stays empty for an event that was not registered, so a filled XML is a complete processed
      // document.
      r.XML = proc;
      item.RetInfEvento.XML = proc;
      break;
    }
  }
  return true;
}

std::string TNFeEnvEvento::MontarMsgLog() {
  return "Versão Layout: " + EventoRetorno->versao + "\r\nAmbiente: " + TipoAmbienteToStr(EventoRetorno->tpAmb) +
         "\r\nVersão Aplicativo: " + EventoRetorno->verAplic + "\r\nStatus Código: " +
         std::to_string(EventoRetorno->cStat) + "\r\nStatus Descrição: " + EventoRetorno->xMotivo + "\r\n";
}

}  // namespace nfe
