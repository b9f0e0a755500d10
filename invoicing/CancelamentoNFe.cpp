/*
 * Cancels an authorised note in stages that leave their state on its TNOTA row. The request is
 * written first, then the event is built from that row and sent, and the protocol or the error is
 * written back. Stock is moved only after the cancellation is stored, and a failure there does not
 * undo it. Instalments are settled by a separate call, which checks the stored protocol for
 * itself.
 */
#include "invoicing/CancelamentoNFe.h"

#include "core/dm.h"
#include "invoicing/DocumentosNFe.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/ParcelasDaNota.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RetEventoNFe.h"
#include "nfe/services/WebServices.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "registrations/dmCadastros.h"

namespace invoicing {

namespace {

// Event registered (135) or registered outside its term (155): both cancel.
bool EventoRegistrado(int cStat) { return cStat == 135 || cStat == 155; }

// Throws when the note does not exist, so the callers read the columns without testing for an
// empty result.
void AbrirNota(db::TQuery& q, int vHandle) {
  q.SetSQL("SELECT CCHAVENFE, CPROTOCOLO, CPROTCANCELAMENTO, XML_RETORNO, JUSTIFICA_CANC FROM TNOTA WHERE HANDLE = :H");
  q.ParamByName("H").SetValue(vHandle);
  q.Open();
  if (q.IsEmpty()) throw nfe::EFiscDFeException("Nota fiscal não encontrada: " + std::to_string(vHandle));
}

}  // namespace

// The default clock holds a reference to the module, which must outlive this object. Agora is
// public and can be replaced to fix the event's moment.
TCancelamentoNFe::TCancelamentoNFe(TdmNFE& dmNFE) : Agora([&dmNFE] { return dmNFE.Agora(); }), dmNFE_(dmNFE) {}

// 5 March at 14:07:09 gives "0305140709", which becomes 305140709: the leading zero is lost in the
// number. The year takes no part.
std::int64_t TCancelamentoNFe::LoteDoEvento(rtl::TDateTime agora) {
  return rtl::StrToIntDef(rtl::FormatDateTime("mmddhhnnss", agora), 0);
}

// The note's state is tested before the justification, so a note that cannot be cancelled says so
// whatever was typed. An unknown handle throws and returns no text.
std::string TCancelamentoNFe::Recusa(int vHandle, const std::string& justificativa) {
  db::TQuery q(dmNFE_.Dm().Conexao, "qryNota");
  AbrirNota(q, vHandle);
  const TLinha n(q);
  if (n.Aparado("CPROTOCOLO").empty()) return "Nota não foi enviada para SEFAZ.";
  if (!n.Aparado("CPROTCANCELAMENTO").empty()) return "Nota já foi cancelada!";
  // Counted as characters typed, blanks included.
  if (rtl::Utf8Length(justificativa) < kMinimoJustificativa) return "Favor preencher o motivo com pelo menos 15 caracter.";
  return {};
}

TEnvioNota TCancelamentoNFe::Cancelar(int vHandle, const std::string& justificativa) {
  dmNFE_.ExigirConfiguracao();
  if (const std::string recusa = Recusa(vHandle, justificativa); !recusa.empty())
    throw nfe::EFiscDFeException(recusa);
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  // Written before sending because EnviarEvento reads the justification back from the row. The
  // previous outcome is cleared with it.
  conexao.ExecSQL(
      "UPDATE TNOTA SET FLAG_ENVIAR = 'S', FLAG_CANCELAR = 'S', JUSTIFICA_CANC = :J, FLAG_RETORNO = NULL, "
      "FLAG_MANIFESTO = NULL WHERE HANDLE = :H",
      {{"J", justificativa}, {"H", vHandle}});
  try {
    EnviarEvento(vHandle);
  } catch (const std::exception& e) {
    // A transaction left open by the failed send is ended first, so that the error record below is
    // not part of it.
    if (conexao.InTransaction()) conexao.Rollback();
    conexao.ExecSQL("UPDATE TNOTA SET FLAG_ENVIAR = NULL, MSG_RETORNO = :M, FLAG_RETORNO = 'E' WHERE HANDLE = :H",
                    {{"M", e.what()}, {"H", vHandle}});
    return {TResultadoEnvio::Erro, e.what()};
  }
  TEnvioNota r{TResultadoEnvio::Autorizada, "Nota cancelada."};
  // The cancellation is stored: a failure giving the stock back is told apart.
  try {
    MoverEstoqueDaNota(conexao, vHandle, false);
  } catch (const std::exception& e) {
    // The result stays Autorizada: the authority has the cancellation and only the stock is left
    // to settle.
    r.ErroPosterior = std::string("Nota cancelada, mas o estoque não foi devolvido: ") + e.what();
  }
  return r;
}

TAcertoParcelas TCancelamentoNFe::AcertarParcelas(int vHandle, finance::TdmBoleto* boleto) {
  const rtl::Variant protocolo =
      dmNFE_.Dm().Conexao.ExecScalar("SELECT CPROTCANCELAMENTO FROM TNOTA WHERE HANDLE = :H", {{"H", vHandle}});
  // Without a stored cancellation protocol an empty result is returned and neither charges nor
  // instalments are touched.
  if (protocolo.IsNull() || rtl::Trim(protocolo.AsString()).empty()) return {};
  TAcertoParcelas r = CancelarCobrancasDaNota(dmNFE_.Dm(), boleto, vHandle);
  r.ParcelasExcluidas = ExcluirParcelasSemCobranca(dmNFE_.Dm(), vHandle);
  return r;
}

// Reports failure only by throwing; Cancelar turns the exception into the stored error. A normal
// return means that the protocol is committed.
void TCancelamentoNFe::EnviarEvento(int vHandle) {
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  db::TQuery q(conexao, "qryNota");
  AbrirNota(q, vHandle);
  const TLinha n(q);
  nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
  // Only the authorised note itself: its protocol names its key and digest.
  CarregarNotaAutorizada(componente, n.T("XML_RETORNO"), n.Aparado("CCHAVENFE"));

  registrations::TdmCadastros& cad = dmNFE_.Cadastros();
  if (!cad.Contribuinte.Active()) cad.Contribuinte.Open();
  const rtl::TDateTime agora = Agora();
  nfe::TEventoNFe& evento = componente.EventoNFe();
  // The component is shared and keeps its events between sends. Clearing makes the new event the
  // first one, which Items(0) relies on below.
  evento.Evento.Clear();
  const std::int64_t lote = LoteDoEvento(agora);
  evento.idLote = lote;
  nfe::TInfEvento& e = evento.Evento.New().InfEvento;
  e.chNFe = n.Aparado("CCHAVENFE");
  e.nSeqEvento = 1;
  e.CNPJ = rtl::OnlyDigits(TLinha(cad.Contribuinte).T("CNPJ"));
  e.dhEvento = agora;
  e.tpEvento = nfe::TdfTpEvento::teCancelamento;
  e.detEvento.nProt = n.Aparado("CPROTOCOLO");
  e.detEvento.xJust = n.T("JUSTIFICA_CANC");

  const nfe::TNFeEnvEvento& envio = componente.WebServices().EnvEvento();
  if (!componente.EnviarEvento(lote)) {
    // There may be no parsed reply. The message then falls back to the lot just sent, the
    // service's own environment and 0 for the agency.
    const nfe::TRetEventoNFe* r = envio.EventoRetorno.get();
    throw nfe::EFiscDFeException(
        "Ocorreram erros ao tentar efetuar o cancelamento:\r\nLote: " + std::to_string(r ? r->idLote : lote) +
        "\r\nAmbiente: " + nfe::TipoAmbienteToStr(r ? r->tpAmb : envio.TpAmb) +
        "\r\nOrgao: " + std::to_string(r ? r->cOrgao : 0) + "\r\n\r\nStatus: " + std::to_string(envio.cStat) +
        "\r\nMotivo: " + envio.xMotivo);
  }
  // A successful send does not settle the matter: the event has its own status, and one other than
  // 135 or 155 is thrown as a refusal.
  const nfe::TRetInfEvento& ret = evento.Evento.Items(0).RetInfEvento;
  if (!EventoRegistrado(ret.cStat))
    throw nfe::EFiscDFeException("Ocorreu o seguinte erro ao cancelar a nota fiscal eletrônica:\r\nCódigo:" +
                                 std::to_string(ret.cStat) + "\r\nMotivo: " + ret.xMotivo);
  // The protocol and the release of the coupons are committed together, so a cancelled note does
  // not keep its coupons tied.
  db::TTransaction transacao(conexao);
  conexao.ExecSQL(
      "UPDATE TNOTA SET CPROTCANCELAMENTO = :P, FLAG_ENVIAR = NULL, MSG_RETORNO = :M, XML_CANCELAMENTO = :X, "
      "FLAG_RETORNO = 'P' WHERE HANDLE = :H",
      {{"P", ret.nProt},
       {"M", ret.xMotivo + " em: " + rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", ret.dhRegEvento) +
                 " Codigo:" + std::to_string(ret.cStat)},
       {"X", ret.XML},
       {"H", vHandle}});
  // The coupons the note referenced can be invoiced again.
  conexao.ExecSQL("DELETE FROM TNOTACUPOM WHERE TNOTA = :H", {{"H", vHandle}});
  transacao.Commit();
}

}  // namespace invoicing
