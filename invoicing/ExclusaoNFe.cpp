/*
 * Deletion runs in two stages: a check that may ask the tax authority, then the removal of what
 * hangs on the note. Excluir repeats the check itself, cancels the provider's charges outside the
 * database transaction, and then removes instalments, stock and rows inside it. NumeroSemUso reads
 * the note's own row, so its answer has to be taken before the deletion.
 */
#include "invoicing/ExclusaoNFe.h"

#include "core/dm.h"
#include "invoicing/EstoqueEntrada.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/ParcelasDaNota.h"
#include "invoicing/RegrasNota.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/WebServices.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace invoicing {

namespace {

constexpr const char* kConstaNaSefaz = "NF-e consta na base de dados da Secretaria da Fazenda Estadual";

}  // namespace

std::optional<TNumeroSemUso> NumeroSemUso(db::TConnection& conexao, long long vHandle) {
  db::TQuery q(conexao, "qryNumeroNota");
  q.SetSQL("SELECT NUMERONF, NSERIE, CTIPONFE, CPROTOCOLO, DDATAEMIT FROM TNOTA WHERE HANDLE = :H");
  q.ParamByName("H").SetValue(vHandle);
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  const TLinha n(q);
  const int numero = n.I("NUMERONF");
  // Type "2", a stored protocol or a number of zero or less each mean that no unused number is
  // left behind.
  if (n.Aparado("CTIPONFE") == "2" || !n.Aparado("CPROTOCOLO").empty() || numero <= 0) return std::nullopt;
  // A note without an issue date counts for the current year; an issue in 2031 gives 31.
  const rtl::TDateTime emissao = n.Nulo("DDATAEMIT") ? rtl::TDateTime::Now() : n.DT("DDATAEMIT");
  return TNumeroSemUso{emissao.Year() % 100, n.I("NSERIE"), numero};
}

TExclusaoNFe::TExclusaoNFe(TdmNFE& dmNFE) : dmNFE_(dmNFE) {}

std::string TExclusaoNFe::Recusa(int vHandle) {
  db::TQuery q(dmNFE_.Dm().Conexao, "qryNota");
  q.SetSQL("SELECT CTIPONFE, CCHAVENFE, CPROTOCOLO FROM TNOTA WHERE HANDLE = :H");
  q.ParamByName("H").SetValue(vHandle);
  q.Open();
  if (q.IsEmpty()) return "Nota fiscal não encontrada.";
  const TLinha n(q);
  // Only type "1" goes on to the protocol and key checks; other types are deletable here without
  // asking the authority.
  if (n.Aparado("CTIPONFE") != "1") return {};
  if (!n.Aparado("CPROTOCOLO").empty()) return kConstaNaSefaz;
  const std::string chave = n.Aparado("CCHAVENFE");
  if (chave.empty()) return {};
  // Only an answer that the authority does not know the key lets it go.
  nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
  try {
    dmNFE_.ExigirConfiguracao();
    componente.Consultar(chave);
  } catch (const std::exception&) {
  }
  if (componente.WebServices().Consulta().cStat == kNFeInexistente) return {};
  return "Favor verifique se a chave consta na base de dados da Secretaria da Fazenda Estadual e recupere a mesma.\n"
         "Ou verifique sua conexao com a internet.";
}

TAcertoParcelas TExclusaoNFe::Excluir(int vHandle, finance::TdmBoleto* boleto) {
  if (const std::string recusa = Recusa(vHandle); !recusa.empty()) throw nfe::EFiscDFeException(recusa);
  // The provider's charges are its own: cancelled there first, and their
  // instalments stay with the status it gives back.
  TAcertoParcelas r = CancelarCobrancasDaNota(dmNFE_.Dm(), boleto, vHandle);
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  db::TTransaction transacao(conexao);
  const db::TParamValues h = {{"H", vHandle}};
  r.ParcelasExcluidas = ExcluirParcelasSemCobranca(dmNFE_.Dm(), vHandle);
  // This reads the item and tank rows to know what to take back, so it has to come before their
  // deletion.
  MoverEstoqueDaEntrada(conexao, vHandle, false);
  conexao.ExecSQL("DELETE FROM TNOTATANQUE WHERE TNOTA = :H", h);
  conexao.ExecSQL("DELETE FROM TNOTACUPOM WHERE TNOTA = :H", h);
  conexao.ExecSQL("DELETE FROM TNOTAITEM WHERE TNOTA = :H", h);
  // The note goes last, after the rows that point to it through TNOTA.
  conexao.ExecSQL("DELETE FROM TNOTA WHERE HANDLE = :H", h);
  transacao.Commit();
  return r;
}

}  // namespace invoicing
