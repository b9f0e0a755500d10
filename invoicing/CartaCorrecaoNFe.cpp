/*
 * Keeps correction letters as TNOTACCE rows and sends them as events. FLAG_ENVIAR = 'S' marks a
 * waiting letter and is what EnviaCce looks for; FLAG_RETORNO then holds 'P' for accepted or 'E'
 * for failed. Creating and resending both put the row in the waiting state and go through the same
 * send. An accepted letter is final here: it is neither resent nor deleted.
 */
#include "invoicing/CartaCorrecaoNFe.h"

#include "core/dm.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/NotasFiscais.h"
#include "platform/db/Query.h"
#include "registrations/dmCadastros.h"

namespace invoicing {

namespace {

// 136 also counts as accepted: the event is registered but not linked to the note. The
// cancellation's 155 has no place here.
bool EventoAceito(int cStat) { return cStat == 135 || cStat == 136; }

}  // namespace

// Measured in characters, not bytes, after trimming: 14 letters padded with blanks are refused,
// while 15 accented letters pass although they take more bytes.
std::string TCartaCorrecaoNFe::RecusaDoTexto(const std::string& texto) {
  const std::size_t tamanho = rtl::Utf8Length(rtl::Trim(texto));
  return tamanho >= kMinimoCaracteres && tamanho <= kMaximoCaracteres
             ? std::string()
             : "A correção deve ter de 15 a 1000 caracteres";
}

TCartaCorrecaoNFe::TCartaCorrecaoNFe(TdmNFE& dmNFE) : Agora([&dmNFE] { return dmNFE.Agora(); }), dmNFE_(dmNFE) {}

// The limit counts the note's rows whatever their outcome, so refused letters take a place until
// deleted. The handle is returned even when the send fails; the caller finds the outcome on the
// row.
int TCartaCorrecaoNFe::Criar(int vNota, const std::string& texto) {
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  if (conexao.ExecScalar("SELECT COUNT(*) FROM TNOTACCE WHERE TNOTA = :N", {{"N", vNota}}).AsInteger() >=
      kMaximoPorNota)
    throw nfe::EFiscDFeException("Só é permitido 20 cartas de correção por nota!");
  // Tested ahead of the length so that a blank text gets its own message.
  if (rtl::Trim(texto).empty()) throw nfe::EFiscDFeException("Favor informar a descrição da correção!");
  // Refused before it is kept: a letter the layout cannot carry never takes a place in the note's list.
  if (const std::string motivo = RecusaDoTexto(texto); !motivo.empty()) throw nfe::EFiscDFeException(motivo);
  // The numbering: two stations never take the same key.
  const int handle = static_cast<int>(dmNFE_.CreateHandle("TNOTACCE"));
  conexao.ExecSQL("INSERT INTO TNOTACCE (HANDLE, TNOTA, OBS, FLAG_ENVIAR) VALUES (:H, :N, :OBS, 'S')",
                  {{"H", handle}, {"N", vNota}, {"OBS", texto}});
  EnviaCce(handle);
  return handle;
}

// A NULL flag means that no outcome is stored, which counts as not accepted.
bool TCartaCorrecaoNFe::Aceita(int vHandle) {
  const rtl::Variant flag =
      dmNFE_.Dm().Conexao.ExecScalar("SELECT FLAG_RETORNO FROM TNOTACCE WHERE HANDLE = :H", {{"H", vHandle}});
  return !flag.IsNull() && rtl::Trim(flag.AsString()) == "P";
}

void TCartaCorrecaoNFe::EnviaCce(int vHandle) {
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  db::TQuery carta(conexao, "sqlCceEnvio");
  carta.SetSQL(
      "SELECT TNOTACCE.*, TNOTA.CCHAVENFE, TNOTA.XML_RETORNO FROM TNOTACCE, TNOTA "
      "WHERE TNOTACCE.HANDLE = :H AND TNOTACCE.FLAG_ENVIAR = 'S' AND TNOTACCE.TNOTA = TNOTA.HANDLE");
  carta.ParamByName("H").SetValue(vHandle);
  carta.Open();
  // A letter that is not marked as waiting is left alone, so a repeated call does not send it
  // twice.
  if (carta.IsEmpty()) return;
  const TLinha l(carta);
  try {
    // Inside the try, so a missing configuration also ends up as the error on the letter's row.
    dmNFE_.ExigirConfiguracao();
    nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
    nfe::TNotasFiscais& notas = componente.NotasFiscais();
    notas.Clear();
    if (!notas.LoadFromString(l.T("XML_RETORNO"), false) || notas.Count() == 0)
      throw nfe::EFiscDFeException("Não foi possível carregar o XML da Nota Fiscal Eletrônica correspondente!");
    // The sequence after the last letter the authority accepted for the note.
    const rtl::Variant ultima = conexao.ExecScalar(
        "SELECT MAX(NSEQEVENTO) FROM TNOTACCE WHERE TNOTA = :N AND FLAG_RETORNO = 'P'", {{"N", l.I("TNOTA")}});
    // With letters 1 and 2 accepted and a third refused, the next one goes out as 3 again. With
    // none accepted MAX is NULL and the sequence starts at 1.
    const int sequencia = (ultima.IsNull() ? 0 : static_cast<int>(ultima.AsInteger())) + 1;
    registrations::TdmCadastros& cad = dmNFE_.Cadastros();
    if (!cad.Contribuinte.Active()) cad.Contribuinte.Open();
    nfe::TEventoNFe& evento = componente.EventoNFe();
    evento.Evento.Clear();
    // The letter's own handle serves as the lot number, and the same value is passed to
    // EnviarEvento.
    evento.idLote = vHandle;
    nfe::TInfEvento& e = evento.Evento.New().InfEvento;
    e.chNFe = l.Aparado("CCHAVENFE");
    e.CNPJ = rtl::OnlyDigits(TLinha(cad.Contribuinte).T("CNPJ"));
    e.dhEvento = Agora();
    e.tpEvento = nfe::TdfTpEvento::teCCe;
    e.nSeqEvento = sequencia;
    e.detEvento.xCorrecao = l.T("OBS");
    e.detEvento.xCondUso("");  // the published conditions of use
    // False without an exception: nothing is known yet, the letter keeps waiting.
    if (!componente.EnviarEvento(vHandle)) return;
    const nfe::TRetInfEvento& r = evento.Evento.Items(0).RetInfEvento;
    if (!EventoAceito(r.cStat))
      throw nfe::EFiscDFeException("Ocorreu o seguinte erro ao enviar a carta de correção:\r\nCódigo:" +
                                   std::to_string(r.cStat) + "\r\nMotivo: " + r.xMotivo);
    // The sequence is stored only on acceptance; the MAX above depends on it for the next letter.
    conexao.ExecSQL(
        "UPDATE TNOTACCE SET FLAG_ENVIAR = NULL, DATA = :D, FLAG_RETORNO = 'P', MSG_RETORNO = :M, PROTOCOLO = :P, "
        "NSEQEVENTO = :S WHERE HANDLE = :H",
        {{"D", r.dhRegEvento}, {"M", r.XML}, {"P", r.nProt}, {"S", sequencia}, {"H", vHandle}});
  } catch (const std::exception& ex) {
    // Clearing FLAG_ENVIAR takes the letter out of waiting, so it goes out again only through
    // Reenviar.
    conexao.ExecSQL("UPDATE TNOTACCE SET FLAG_ENVIAR = NULL, FLAG_RETORNO = 'E', MSG_RETORNO = :M WHERE HANDLE = :H",
                    {{"M", ex.what()}, {"H", vHandle}});
  }
}

// The old outcome is cleared along with the new mark, so the row reads as waiting until the send
// stores another.
void TCartaCorrecaoNFe::Reenviar(int vHandle) {
  if (Aceita(vHandle)) return;
  dmNFE_.Dm().Conexao.ExecSQL("UPDATE TNOTACCE SET FLAG_ENVIAR = 'S', FLAG_RETORNO = NULL WHERE HANDLE = :H",
                              {{"H", vHandle}});
  EnviaCce(vHandle);
}

bool TCartaCorrecaoNFe::Excluir(int vHandle) {
  if (Aceita(vHandle)) return false;
  dmNFE_.Dm().Conexao.ExecSQL("DELETE FROM TNOTACCE WHERE HANDLE = :H", {{"H", vHandle}});
  return true;
}

}  // namespace invoicing
