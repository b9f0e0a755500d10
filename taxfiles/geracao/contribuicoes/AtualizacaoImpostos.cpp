/*
 * Rewrites the PIS and COFINS fields of a period's stored note items from the product table, then
 * adds up again the totals of the notes it touched. Products are first read into a map; one
 * updatable query walks the items, and the handles of notes with a changed item come back as a set
 * that drives the second pass. That pass has to follow the first, because it reads its sums from
 * the item rows just posted. Both passes share one transaction, and the pending audit call and the
 * log line come after its commit.
 */
#include "taxfiles/geracao/contribuicoes/AtualizacaoImpostos.h"

#include <map>
#include <set>
#include <string>

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "taxfiles/geracao/ArquivosFiscais.h"

namespace taxfiles::contribuicoes_dados {

namespace {

// The PIS/COFINS settings of one side (exit or entry) of a product.
struct TConfiguracao {
  // Kept as variants so that a null in the product stays null when copied to the item, instead of
  // turning into zero or an empty text.
  rtl::Variant PisCst, PisAliq, PisAliqProd, CofinsCst, CofinsAliq, CofinsAliqProd;
};

struct TProduto {
  TConfiguracao Saida, Entrada;
};

// The suffix is appended to each column name: "" reads PIS_CST, "_E" reads PIS_CST_E. The values
// fill the struct by position, so their order must stay that of the fields in TConfiguracao.
TConfiguracao LerConfiguracao(const db::TDataSet& p, const std::string& sufixo) {
  auto v = [&](const char* campo) { return p.FieldByName(campo + sufixo).Value(); };
  return {v("PIS_CST"), v("PIS_ALIQ"), v("PIS_ALIQPROD"), v("COFINS_CST"), v("COFINS_ALIQ"), v("COFINS_ALIQPROD")};
}

// Reads the whole table once, so that the item loop finds its product in memory instead of running
// a query per item.
std::map<long long, TProduto> LerProdutos(db::TConnection& conexao) {
  db::TQuery q(conexao);
  q.SetSQL(
      "SELECT ID, PIS_CST, PIS_ALIQ, PIS_ALIQPROD, COFINS_CST, COFINS_ALIQ, COFINS_ALIQPROD, PIS_CST_E, PIS_ALIQ_E,"
      " PIS_ALIQPROD_E, COFINS_CST_E, COFINS_ALIQ_E, COFINS_ALIQPROD_E FROM PRODUTOS");
  q.Open();
  std::map<long long, TProduto> produtos;
  // The exit settings come first and the entry settings second, matching the field order of
  // TProduto.
  for (q.First(); !q.Eof(); q.Next())
    produtos[q.FieldByName("ID").AsInteger()] = {LerConfiguracao(q, ""), LerConfiguracao(q, "_E")};
  return produtos;
}

// The notes in reach: the company's of the period (the whole last day
// included), the purchases by the day they came in, as the file lists them,
// with an authorisation protocol or not (an imported purchase carries its
// supplier's); a cancelled note keeps what it held.
const std::string kNotasDoPeriodo = " N.ID_CONTRIBUINTE = :EMPRESA AND " + screens::NotaDoPeriodo("D1", "D2") +
                                    " AND COALESCE(N.CPROTCANCELAMENTO, '') = ''";

// Binds the parameters named in kNotasDoPeriodo. Times of day are dropped and D2 is the day after
// the end: a period ending on 31 January binds 1 February.
void EmpresaEPeriodo(db::TQuery& q, int empresa, rtl::TDateTime inicio, rtl::TDateTime fim) {
  q.ParamByName("EMPRESA").SetAsInteger(empresa);
  q.ParamByName("D1").SetAsDate(inicio.DateOnly());
  q.ParamByName("D2").SetAsDate(fim.DateOnly().IncDay(1));
}

// Sets the field only when the value differs; true when it changed.
bool Atribuir(db::TField& campo, const rtl::Variant& valor) {
  const rtl::Variant atual = campo.Value();
  // Two nulls are equal, but a null against a value is a change, so a null field that should hold
  // 0.00 is written.
  if (atual.IsNull() && valor.IsNull()) return false;
  if (!atual.IsNull() && !valor.IsNull()) {
    // Texts must match exactly. Numbers are compared at six decimal places, so floating-point
    // noise such as 1.65 against 1.6500000001 does not cause a write.
    if ((campo.DataType() == db::TFieldType::String || campo.DataType() == db::TFieldType::Memo) ? atual.AsString() == valor.AsString()
                                                    : rtl::RoundTo(atual.AsFloat() - valor.AsFloat(), 6) == 0)
      return false;
  }
  campo.SetValue(valor);
  return true;
}

// Rounds to cents before the conversion to currency: 3.3325 becomes 3.33.
rtl::Variant Centavos(double valor) { return rtl::Currency::FromDouble(rtl::RoundTo(valor, 2)); }

// The value of a percent rate on the base; no rate, no value.
rtl::Variant ValorAliquota(const rtl::Variant& aliquota, double base) {
  // A null rate stores 0.00, not a null. A rate of 1.65 on 200.00 gives 3.30.
  return Centavos(aliquota.IsNull() ? 0.0 : aliquota.AsFloat() / 100.0 * base);
}

// The rewrite of one item; true when a field changed.
bool ReescreverItem(db::TDataSet& item, const TConfiguracao* cfg) {
  bool mudou = false;
  auto set = [&](const char* campo, const rtl::Variant& valor) {
    // Atribuir stands on the left of the || on purpose: the other way round, the first change
    // would short-circuit it and the remaining fields would not be written.
    mudou = Atribuir(item.FieldByName(campo), valor) || mudou;
  };
  // Without settings the item keeps its tax fields as they are; only the ICMS step below can still
  // change it.
  if (cfg) {
    // The gross value stays unrounded for the tax and is rounded apart for the base: 2.5 x 1.333 =
    // 3.3325 stores a base of 3.33, and 7.6% of 3.3325 stores 0.25.
    const double bruto =
        item.FieldByName("NQTDECOMERCIALIZADA").AsFloat() * item.FieldByName("NVLRUNITCOMERCIALIZACAO").AsFloat();
    set("NVLRBRUTOPRODUTO", Centavos(bruto));
    set("CPIS_CST", cfg->PisCst);
    set("NPIS_PPIS", cfg->PisAliq);
    set("NPIS_VLRALIQPROD", cfg->PisAliqProd);
    set("NPIS_VLRBC", Centavos(bruto));
    set("NPIS_VPIS", ValorAliquota(cfg->PisAliq, bruto));
    set("CCOFINS_CST", cfg->CofinsCst);
    set("NCOFINS_PCOFINS", cfg->CofinsAliq);
    set("NCOFINS_ALIQPROD", cfg->CofinsAliqProd);
    set("NCOFINS_VLRBC", Centavos(bruto));
    set("NCOFINS_VLRCOFINS", ValorAliquota(cfg->CofinsAliq, bruto));
  }
  // Applies with or without product settings. A text of blanks counts as empty.
  if (rtl::Trim(item.FieldByName("CICMS_CST").AsString()).empty()) set("CICMS_CST", std::string("60"));
  return mudou;
}

// The items of the notes in reach, rewritten; the notes they belong to.
std::set<long long> ReescreverItens(core::Tdm& dm, int empresa, rtl::TDateTime inicio, rtl::TDateTime fim,
                                    TAtualizacaoImpostos& resultado) {
  const std::map<long long, TProduto> produtos = LerProdutos(dm.Conexao);
  db::TQuery itens(dm.Conexao, "TNOTAITEM");
  itens.SetSQL(std::string(
                   "SELECT I.HANDLE, I.TNOTA, I.FK_PRODUTO, I.NQTDECOMERCIALIZADA, I.NVLRUNITCOMERCIALIZACAO,"
                   " I.NVLRBRUTOPRODUTO, I.CPIS_CST, I.NPIS_PPIS, I.NPIS_VLRALIQPROD, I.NPIS_VLRBC, I.NPIS_VPIS,"
                   " I.CCOFINS_CST, I.NCOFINS_PCOFINS, I.NCOFINS_ALIQPROD, I.NCOFINS_VLRBC, I.NCOFINS_VLRCOFINS,"
                   " I.CICMS_CST, N.CTIPONFE AS TIPO_NOTA"
                   " FROM TNOTAITEM I JOIN TNOTA N ON N.HANDLE = I.TNOTA WHERE") +
               kNotasDoPeriodo + " ORDER BY I.TNOTA, I.HANDLE");
  // The query joins two tables, so the one to update and its key are named here.
  itens.SetUpdateTable("TNOTAITEM", "HANDLE");
  EmpresaEPeriodo(itens, empresa, inicio, fim);
  dm.AuditarTabela(itens, [](db::TDataSet& d) { return "HANDLE: " + d.FieldByName("HANDLE").AsString(); });
  itens.Open();
  std::set<long long> notas;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    const std::string tipo = rtl::Trim(itens.FieldByName("TIPO_NOTA").AsString());
    const auto produto = itens.FieldByName("FK_PRODUTO").IsNull()
                             ? produtos.end()
                             : produtos.find(itens.FieldByName("FK_PRODUTO").AsInteger());
    // Points into the produtos map, which outlives the loop. It stays null for an item with no
    // product, an unknown product, or a note type other than "1" or "2".
    const TConfiguracao* cfg = nullptr;
    if (produto != produtos.end()) {
      if (tipo == "1") cfg = &produto->second.Saida;
      if (tipo == "2") cfg = &produto->second.Entrada;
    }
    // The row enters edit state before it is known whether anything differs; Cancel leaves that
    // state for an unchanged item, which is then neither counted nor has its note summed again.
    itens.Edit();
    if (!ReescreverItem(itens, cfg)) {
      itens.Cancel();
      continue;
    }
    itens.Post();
    ++resultado.Itens;
    // The set folds the items of one note together: three changed items of one note count 3 in
    // Itens and 1 in Notas.
    notas.insert(itens.FieldByName("TNOTA").AsInteger());
  }
  return notas;
}

// Each rewritten note's totals summed again from its items.
void SomarNotas(core::Tdm& dm, const std::set<long long>& notas) {
  db::TQuery nota(dm.Conexao, "TNOTA");
  nota.SetSQL(
      "SELECT N.HANDLE, N.NTVPROD_SERV, N.NTVPIS, N.NTVCOFINS,"
      " (SELECT COALESCE(SUM(I.NVLRBRUTOPRODUTO), 0) FROM TNOTAITEM I WHERE I.TNOTA = N.HANDLE) AS SOMA_PROD,"
      " (SELECT COALESCE(SUM(I.NPIS_VPIS), 0) FROM TNOTAITEM I WHERE I.TNOTA = N.HANDLE) AS SOMA_PIS,"
      " (SELECT COALESCE(SUM(I.NCOFINS_VLRCOFINS), 0) FROM TNOTAITEM I WHERE I.TNOTA = N.HANDLE) AS SOMA_COFINS"
      " FROM TNOTA N WHERE N.HANDLE = :HANDLE");
  nota.SetUpdateTable("TNOTA", "HANDLE");
  dm.AuditarTabela(nota, [](db::TDataSet& d) { return "HANDLE: " + d.FieldByName("HANDLE").AsString(); });
  for (long long handle : notas) {
    // One query object serves all the handles, so it is closed before the next handle is bound and
    // opened.
    nota.Close();
    nota.ParamByName("HANDLE").SetAsInteger(handle);
    nota.Open();
    nota.Edit();
    bool mudou = false;
    for (auto [total, soma] : {std::pair{"NTVPROD_SERV", "SOMA_PROD"}, std::pair{"NTVPIS", "SOMA_PIS"},
                               std::pair{"NTVCOFINS", "SOMA_COFINS"}})
      mudou = Atribuir(nota.FieldByName(total), Centavos(nota.FieldByName(soma).AsFloat())) || mudou;
    // A change that leaves the sums alone, such as a new CST only, posts nothing here, though the
    // note still counts in Notas.
    if (mudou)
      nota.Post();
    else
      nota.Cancel();
  }
}

}  // namespace

TAtualizacaoImpostos AtualizarImpostosNotas(core::Tdm& dm, int empresa, rtl::TDateTime inicio, rtl::TDateTime fim) {
  TAtualizacaoImpostos resultado;
  {
    // The inner block ends the transaction before the audit and log calls below. An exception in
    // either pass leaves it before Commit is reached.
    db::TTransaction transacao(dm.Conexao);
    const std::set<long long> notas = ReescreverItens(dm, empresa, inicio, fim, resultado);
    SomarNotas(dm, notas);
    transacao.Commit();
    resultado.Notas = static_cast<int>(notas.size());
  }
  dm.GravarAuditoriaPendente();
  dm.Log("ATUALIZAÇÃO DOS IMPOSTOS DAS NOTAS DE " + rtl::DateToStr(inicio) + " A " + rtl::DateToStr(fim) + ": " +
             std::to_string(resultado.Itens) + " ITENS EM " + std::to_string(resultado.Notas) + " NOTAS",
         0, dm.FIDUsuario, dm.FNomeUsuario);
  return resultado;
}

}  // namespace taxfiles::contribuicoes_dados
