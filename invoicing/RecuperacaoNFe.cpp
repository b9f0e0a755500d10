/*
 * Brings a stored note back in line with the tax authority, either by querying its key or by
 * taking an XML file supplied for it. Both ways load the XML into the component's shared note
 * list, compare it with the stored key and accept it when ConferirXmlAutorizado returns no
 * objection. Recuperar hands the protocol, and a cancellation if one is found, to
 * GravarProtocoloDaNota; ImportarXml updates TNOTA itself. The note list and the last query's
 * answer belong to the shared component, so each operation must finish reading them before another
 * one starts.
 */
#include "invoicing/RecuperacaoNFe.h"

#include "core/dm.h"
#include "invoicing/DocumentosNFe.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/WebServices.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace invoicing {

namespace {

struct TLinhaRecuperacao {
  std::string Chave, XmlFonte;
};

// Reduces the stored key to its digits, so a key kept with a text prefix still passes the check
// for 44 digits. Raises when the row is missing or the key is incomplete, before any query is
// sent.
TLinhaRecuperacao LerNota(db::TConnection& conexao, int vHandle) {
  db::TQuery q(conexao, "qryRecuperar");
  q.SetSQL("SELECT CCHAVENFE, XML_ENVIADO, XML_RETORNO FROM TNOTA WHERE HANDLE = :H");
  q.ParamByName("H").SetValue(vHandle);
  q.Open();
  if (q.IsEmpty()) throw nfe::EFiscDFeException("Nota fiscal não encontrada: " + std::to_string(vHandle));
  const TLinha n(q);
  const std::string chave = rtl::OnlyDigits(n.T("CCHAVENFE"));
  if (chave.size() != 44) throw nfe::EFiscDFeException("A nota não tem chave de acesso para consultar.");
  // The note as it went out, else the one stored with its protocol.
  std::string fonte = n.T("XML_ENVIADO");
  if (rtl::Trim(fonte).empty()) fonte = n.T("XML_RETORNO");
  return {chave, fonte};
}

// The cancellation event registered for the note, from the query's events.
const nfe::TRetInfEvento* Cancelamento(const nfe::TNFeConsulta& consulta, std::string& xml) {
  // Returns the first registered cancellation and fills xml with the whole event at the same time;
  // without a match xml stays untouched. The pointer refers into consulta and is good only while
  // that answer is not replaced.
  for (int i = 0; i < consulta.procEventoNFe.Count(); ++i) {
    const nfe::TRetEventoNFe& ev = consulta.procEventoNFe.Items(i).RetEventoNFe;
    for (int j = 0; j < ev.retEvento.Count(); ++j) {
      const nfe::TRetInfEvento& r = ev.retEvento.Items(j).RetInfEvento;
      if (r.tpEvento == nfe::TdfTpEvento::teCancelamento && (r.cStat == 135 || r.cStat == 155) && !r.nProt.empty()) {
        xml = ev.XML;
        return &r;
      }
    }
  }
  return nullptr;
}

}  // namespace

TRecuperacaoNFe::TRecuperacaoNFe(TdmNFE& dmNFE) : dmNFE_(dmNFE) {}

TSituacaoNFe TRecuperacaoNFe::ConsultarSituacaoNFe(int vHandle) {
  TSituacaoNFe s;
  nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
  try {
    dmNFE_.ExigirConfiguracao();
    const TLinhaRecuperacao linha = LerNota(dmNFE_.Dm().Conexao, vHandle);
    // The component is shared, so the model is set before each query instead of relying on what an
    // earlier operation left.
    componente.Configuracoes().Geral().ModeloDF(nfe::TdfModeloDF::moNFe);
    componente.Consultar(linha.Chave);
    const nfe::TNFeConsulta& consulta = componente.WebServices().Consulta();
    s.Protocolo = consulta.Protocolo;
    s.Mensagem = consulta.XMotivo;
    s.cStat = consulta.cStat;
  } catch (const std::exception& e) {
    // Drops whatever was filled so far, so a failure carries its message alone, with no protocol
    // and status 0.
    s = {};
    s.Mensagem = std::string("Erro: ") + e.what();
  }
  return s;
}

TEnvioNota TRecuperacaoNFe::Recuperar(int vHandle, bool vMoverEstoque) {
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
  nfe::TNotasFiscais& notas = componente.NotasFiscais();
  std::string chave;
  try {
    dmNFE_.ExigirConfiguracao();
    const TLinhaRecuperacao linha = LerNota(conexao, vHandle);
    chave = linha.Chave;
    componente.Configuracoes().Geral().ModeloDF(nfe::TdfModeloDF::moNFe);
    // Count() and Items(0) below must speak of this note, not of one left by an earlier operation.
    notas.Clear();
    std::string erroXml;
    try {
      // The stored XML is queried as a loaded note only if it parses and carries the expected key;
      // otherwise the query goes by the key alone. The tests run left to right, so blank text is
      // not parsed and Items(0) is not read from an empty list.
      if (!rtl::Trim(linha.XmlFonte).empty() && notas.LoadFromString(linha.XmlFonte, false) && notas.Count() > 0 &&
          notas.Items(0).NumID() == chave)
        componente.Consultar();
      else
        componente.Consultar(chave);
    } catch (const nfe::EFiscDFeException& e) {
      // The authority's answer counts even when it is a refusal (217: it
      // does not know the key) or carries a protocol whose digest is not our
      // note's; only that XML cannot be taken. No answer at all fails.
      const nfe::TNFeConsulta& consulta = componente.WebServices().Consulta();
      if (consulta.cStat == 0) throw;
      // Without a protocol in the answer, erroXml stays empty and the flow reaches the pending
      // branch below, which reports the authority's own reason.
      if (!consulta.protNFe.nProt.empty()) erroXml = e.what();
    }
    const nfe::TNFeConsulta& consulta = componente.WebServices().Consulta();
    const nfe::TProcNFe& prot = consulta.protNFe;
    if (prot.nProt.empty() || !nfe::TFiscNFe::CstatConfirmada(prot.cStat)) {
      const std::string msg = std::to_string(consulta.cStat) + " - " + consulta.XMotivo;
      // FLAG_ENVIAR is left as it is here, whereas the failure branch at the end clears it.
      conexao.ExecSQL(
          "UPDATE TNOTA SET MSG_RETORNO = :M, FLAG_RETORNO = NULL "
          "WHERE HANDLE = :H",
          {{"M", "NF-e sem protocolo na SEFAZ: " + msg}, {"H", vHandle}});
      return {TResultadoEnvio::Pendente, msg};
    }
    if (erroXml.empty() && notas.Count() > 0) erroXml = ConferirXmlAutorizado(notas.Items(0), chave);
    // After this check an empty erroXml implies a loaded note, which is what makes Items(0) valid
    // further down when xmlOk is true.
    if (notas.Count() == 0 && erroXml.empty()) erroXml = "A nota não tem o XML que foi enviado.";
    const bool xmlOk = erroXml.empty();
    std::string xmlCancelamento;
    const nfe::TRetInfEvento* canc = Cancelamento(consulta, xmlCancelamento);
    // Both signs are required: the query's status and a registered event. The event's protocol is
    // read through canc, so its use below depends on this test.
    const bool cancelada = nfe::TFiscNFe::CstatCancelada(consulta.cStat) && canc != nullptr;
    std::string msg = consulta.XMotivo;
    if (!xmlOk)
      msg += "\r\nProtocolo recuperado, mas o XML da nota não é o autorizado (" + erroXml +
             "): importe o XML autorizado da nota.";
    try {
      // The protocol is stored even when the XML is not the authorised one; in that case an empty
      // text goes in the place of the XML, and msg tells the user to import it.
      GravarProtocoloDaNota(conexao, vHandle,
                            {chave, prot.nProt, prot.cStat, msg, xmlOk ? notas.Items(0).XMLOriginal() : std::string(),
                             cancelada ? canc->nProt : std::string(), cancelada ? xmlCancelamento : std::string()},
                            vMoverEstoque);
    } catch (const std::exception& e) {
      throw nfe::EFiscDFeException("Protocolo " + prot.nProt + " recuperado da SEFAZ, mas não foi gravado: " +
                                   e.what() + ". Recupere a nota novamente.");
    }
    TEnvioNota r{xmlOk ? TResultadoEnvio::Autorizada : TResultadoEnvio::Erro, msg};
    // Applied last, so a denial wins over Erro: a denied note whose XML did not match returns
    // Denegada, with the mismatch still in its message.
    if (nfe::TFiscNFe::CstatDenegada(prot.cStat)) r.Resultado = TResultadoEnvio::Denegada;
    return r;
  } catch (const std::exception& e) {
    // A transaction left open is undone first, so the error text is not written together with a
    // half-stored protocol.
    if (conexao.InTransaction()) conexao.Rollback();
    conexao.ExecSQL(
        "UPDATE TNOTA SET MSG_RETORNO = :M, FLAG_ENVIAR = NULL, "
        "FLAG_RETORNO = 'E' WHERE HANDLE = :H",
        {{"M", e.what()}, {"H", vHandle}});
    return {TResultadoEnvio::Erro, e.what()};
  }
}

TEnvioNota TRecuperacaoNFe::ImportarXml(int vHandle, const std::string& texto) {
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
  nfe::TNotasFiscais& notas = componente.NotasFiscais();
  const rtl::Variant guardada = conexao.ExecScalar("SELECT CCHAVENFE FROM TNOTA WHERE HANDLE = :H", {{"H", vHandle}});
  // A null key becomes an empty text, which the length check below refuses.
  const std::string chave = guardada.IsNull() ? std::string() : rtl::OnlyDigits(guardada.AsString());
  notas.Clear();
  if (rtl::Trim(texto).empty() || !notas.LoadFromString(texto, false) || notas.Count() == 0) {
    notas.Clear();
    return {TResultadoEnvio::Erro, "Arquivo XML Inválido"};
  }
  nfe::NotaFiscal& nota = notas.Items(0);
  // The cheap local checks come first, key and then signature, so a file of another note is turned
  // away before the authority is asked.
  if (chave.size() != 44 || nota.NumID() != chave)
    return {TResultadoEnvio::Erro, "a Chave da nota importada é diferente da nota selecionada."};
  if (!nota.VerificarAssinatura())
    return {TResultadoEnvio::Erro, "A assinatura digital do XML não confere: o XML foi alterado ou não é o original."};
  if (!ConferirXmlAutorizado(nota, chave).empty()) {
    // Without a matching protocol of its own, only the authority can confirm it.
    try {
      dmNFE_.ExigirConfiguracao();
      componente.Configuracoes().Geral().ModeloDF(nfe::TdfModeloDF::moNFe);
      // Queries the loaded note, and the comparison is then repeated on that same note; a query
      // that merely succeeds is not enough to accept the file.
      componente.Consultar();
    } catch (const std::exception& e) {
      return {TResultadoEnvio::Erro, std::string("O XML não traz o protocolo desta nota e a SEFAZ não o confirmou: ") +
                                         e.what()};
    }
    if (const std::string erro = ConferirXmlAutorizado(nota, chave); !erro.empty())
      return {TResultadoEnvio::Erro, erro};
  }
  // Read only after the possible query above, since the protocol may have come from there and not
  // from the file.
  const nfe::TProcNFe& prot = nota.NFe().ProcNFe;
  if (!nfe::TFiscNFe::CstatConfirmada(prot.cStat) && !nfe::TFiscNFe::CstatCancelada(prot.cStat))
    return {TResultadoEnvio::Erro, "O protocolo do XML não autoriza a nota: " + std::to_string(prot.cStat)};
  try {
    db::TTransaction transacao(conexao);
    // XML_RETORNO takes over as the stored XML and XML_ENVIADO is emptied; LerNota falls back to
    // XML_RETORNO for such a note. The exit date is replaced by the one in the XML, or by null
    // when the XML has none.
    conexao.ExecSQL(
        "UPDATE TNOTA SET CPROTOCOLO = :P, XML_RETORNO = :X, DDATAENTSAIDA = :D, FLAG_RETORNO = 'P', "
        "FLAG_ENVIAR = NULL, MSG_RETORNO = :M, CSTAT = :S, XML_ENVIADO = NULL WHERE HANDLE = :H",
        {{"P", prot.nProt}, {"X", nota.XMLOriginal()}, {"D", nota.NFe().Ide.dSaiEnt.IsZero() ? rtl::Variant() : rtl::Variant(nota.NFe().Ide.dSaiEnt.DateOnly())}, {"M", prot.xMotivo},
         {"S", prot.cStat}, {"H", vHandle}});
    transacao.Commit();
  } catch (const std::exception& e) {
    return {TResultadoEnvio::Erro, std::string("Erro ao importar XML ") + e.what()};
  }
  return {TResultadoEnvio::Autorizada, prot.xMotivo};
}

}  // namespace invoicing
