/*
 * Moves a note between five in-memory lists, the database and the plain structs the calculations
 * take. The constructor gives each list its columns, and loading fills them by column name, so the
 * structure has to exist first. Two tables pair a column name with a struct member; reading and
 * writing both loop over them, so a calculated column must be listed there to take part. Every SQL
 * statement here is a SELECT: changes stay in the lists.
 */
#include "invoicing/manual/screens/NotaManual.h"

#include <utility>

#include "cashier/screens/FormNotaCupom.h"
#include "finance/receivables/Duplicatas.h"
#include "fuel/screens/FormNotaTanque.h"
#include "invoicing/LinhaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"

namespace invoicing::manual {

namespace {

using TColunaItem = std::pair<const char*, double TItemCalculo::*>;

// The item columns the calculations work on.
constexpr TColunaItem kColunasItem[] = {
    {"NQTDECOMERCIALIZADA", &TItemCalculo::NQTDECOMERCIALIZADA},
    {"NVLRUNITCOMERCIALIZACAO", &TItemCalculo::NVLRUNITCOMERCIALIZACAO},
    {"NVLRBRUTOPRODUTO", &TItemCalculo::NVLRBRUTOPRODUTO},
    {"NDESC_PERC", &TItemCalculo::NDESC_PERC},
    {"NDESC_VALOR", &TItemCalculo::NDESC_VALOR},
    {"NVFRETE", &TItemCalculo::NVFRETE},
    {"NVSEG", &TItemCalculo::NVSEG},
    {"NVOUTRAS", &TItemCalculo::NVOUTRAS},
    {"NICMS_PICMS", &TItemCalculo::NICMS_PICMS},
    {"NICMS_PREDBC", &TItemCalculo::NICMS_PREDBC},
    {"NICMS_VBC", &TItemCalculo::NICMS_VBC},
    {"NICMS_VLRICMS", &TItemCalculo::NICMS_VLRICMS},
    {"NICMSDES_VALOR", &TItemCalculo::NICMSDES_VALOR},
    {"NICMS_PMVAST", &TItemCalculo::NICMS_PMVAST},
    {"NICMS_PREDBCST", &TItemCalculo::NICMS_PREDBCST},
    {"NICMS_PICMSST", &TItemCalculo::NICMS_PICMSST},
    {"NICMS_VBCST", &TItemCalculo::NICMS_VBCST},
    {"NICMS_VICMSST", &TItemCalculo::NICMS_VICMSST},
    {"NICMSMONO_ALIQ", &TItemCalculo::NICMSMONO_ALIQ},
    {"NICMSMONO_VALOR", &TItemCalculo::NICMSMONO_VALOR},
    {"NICMSMONORETEN_ALIQ", &TItemCalculo::NICMSMONORETEN_ALIQ},
    {"NICMSMONORETEN_VALOR", &TItemCalculo::NICMSMONORETEN_VALOR},
    {"NICMSMONODIF_ALIQ", &TItemCalculo::NICMSMONODIF_ALIQ},
    {"NICMSMONODIF_VALOR", &TItemCalculo::NICMSMONODIF_VALOR},
    {"NICMSMONORET_ALIQ", &TItemCalculo::NICMSMONORET_ALIQ},
    {"NICMSMONORET_VALOR", &TItemCalculo::NICMSMONORET_VALOR},
    {"NPIS_PPIS", &TItemCalculo::NPIS_PPIS},
    {"NPIS_VLRBC", &TItemCalculo::NPIS_VLRBC},
    {"NPIS_VPIS", &TItemCalculo::NPIS_VPIS},
    {"NPISST_PPIS", &TItemCalculo::NPISST_PPIS},
    {"NPISST_VBC", &TItemCalculo::NPISST_VBC},
    {"NPISST_VPIS", &TItemCalculo::NPISST_VPIS},
    {"NCOFINS_PCOFINS", &TItemCalculo::NCOFINS_PCOFINS},
    {"NCOFINS_VLRBC", &TItemCalculo::NCOFINS_VLRBC},
    {"NCOFINS_VLRCOFINS", &TItemCalculo::NCOFINS_VLRCOFINS},
    {"NCOFINSST_PCOFINS", &TItemCalculo::NCOFINSST_PCOFINS},
    {"NCOFINSST_VLRBC", &TItemCalculo::NCOFINSST_VLRBC},
    {"NCOFINSST_VCOFINS", &TItemCalculo::NCOFINSST_VCOFINS},
    {"NIPITRIB_PIPI", &TItemCalculo::NIPITRIB_PIPI},
    {"NIPITRIB_VLRBC", &TItemCalculo::NIPITRIB_VLRBC},
    {"NIPITRIB_VIPI", &TItemCalculo::NIPITRIB_VIPI},
};

using TColunaNota = std::pair<const char*, double TTotaisNota::*>;

// Totais and GravarTotais both run over this table. A total missing from it would keep the
// struct's default when read, and its new value would not reach cdsNota.
constexpr TColunaNota kColunasNota[] = {
    {"NTVBCICMS", &TTotaisNota::NTVBCICMS},       {"NTVICMS", &TTotaisNota::NTVICMS},
    {"NTVBCICMSST", &TTotaisNota::NTVBCICMSST},   {"NTICMSST", &TTotaisNota::NTICMSST},
    {"NTVFRETE", &TTotaisNota::NTVFRETE},         {"NTVSEGURO", &TTotaisNota::NTVSEGURO},
    {"NTVDESC", &TTotaisNota::NTVDESC},           {"NTVIPI", &TTotaisNota::NTVIPI},
    {"NTVPIS", &TTotaisNota::NTVPIS},             {"NTVCOFINS", &TTotaisNota::NTVCOFINS},
    {"NTVOUTRO", &TTotaisNota::NTVOUTRO},         {"NTVPROD_SERV", &TTotaisNota::NTVPROD_SERV},
    {"NTVNF", &TTotaisNota::NTVNF},               {"NTVICMSDESO", &TTotaisNota::NTVICMSDESO},
    {"NTVICMSMONO", &TTotaisNota::NTVICMSMONO},   {"NTVICMSMONORETEN", &TTotaisNota::NTVICMSMONORETEN},
    {"NTVICMSMONORET", &TTotaisNota::NTVICMSMONORET}, {"NRETBCIRRF", &TTotaisNota::NRETBCIRRF},
    {"NRETVIRRF", &TTotaisNota::NRETVIRRF},
};

// Only a row in Browse is switched to Edit. A row already being inserted or edited keeps its state
// and pending values, so the writers below can also fill a row that was just appended.
void Editar(db::TDataSet& ds) {
  if (ds.State() == db::TDataSetState::Browse) ds.Edit();
}

// The columns of a table, no rows, as the list's structure.
void Estrutura(db::TConnection& conexao, db::TClientDataSet& lista, const std::string& tabela) {
  db::TQuery q(conexao);
  // The condition is true for no row, yet the opened query still describes its columns. The table
  // name is joined into the text because SQL cannot bind it as a parameter; the callers pass
  // literals.
  q.SetSQL("SELECT * FROM " + tabela + " WHERE 1 = 0");
  q.Open();
  lista.CopyDataSet(q);
}

// The stored rows of a note into a list (columns matched by name).
void Carregar(db::TConnection& conexao, db::TClientDataSet& lista, const std::string& sql, long long handle) {
  db::TQuery q(conexao);
  q.SetSQL(sql);
  // Each statement handed in must name its parameter :TNOTA, even the one on the TNOTA table,
  // which compares it with HANDLE.
  q.ParamByName("TNOTA").SetAsInteger(handle);
  q.Open();
  lista.EmptyDataSet();
  lista.CopyDataSet(q);
  lista.First();
}

}  // namespace

namespace {

// The calculation columns through `valor` (a column's value by name).
template <class TValor>
TItemCalculo Ler(TValor valor) {
  // A null number counts as 0, so the calculations need no notion of a missing value.
  const auto numero = [&](const char* coluna) {
    const rtl::Variant v = valor(coluna);
    return v.IsNull() ? 0.0 : v.AsFloat();
  };
  // Null becomes an empty string and blanks around a code are cut, so " 60 " compares equal to
  // "60".
  const auto texto = [&](const char* coluna) {
    const rtl::Variant v = valor(coluna);
    return v.IsNull() ? std::string() : rtl::Trim(v.AsString());
  };
  TItemCalculo i;
  for (const auto& [coluna, membro] : kColunasItem) i.*membro = numero(coluna);
  // These three are inputs of the calculation and are not in kColunasItem, so EscreverItem does
  // not write them back. TipoProduto is not read from a column here and keeps the struct's
  // default.
  i.CICMS_CST = texto("CICMS_CST");
  i.CCSOSN = texto("CCSOSN");
  i.NICMSDES_MOT = static_cast<int>(numero("NICMSDES_MOT"));
  return i;
}

}  // namespace

TItemCalculo LerItem(const db::TDataSet& item) {
  return Ler([&](const char* coluna) { return item.FieldByName(coluna).Value(); });
}

// Leaves the row in edit state; posting is up to the caller, as GravarItens does after each row.
void EscreverItem(db::TDataSet& item, const TItemCalculo& valores) {
  Editar(item);
  for (const auto& [coluna, membro] : kColunasItem) item.FieldByName(coluna).SetAsFloat(valores.*membro);
}

TNotaManual::TNotaManual(db::TConnection& conexao)
    : cdsNota("cdsNota"),
      cdsNOTAITEM("cdsNOTAITEM"),
      cdsDuplicatas("cdsDuplicatas"),
      cdsTanque("cdsTanque"),
      cdsCupomREF("cdsCupomREF"),
      conexao_(conexao) {
  Estrutura(conexao, cdsNota, "TNOTA");
  cdsNOTAITEM.AddCalcField("TOTAL_LIQUIDO", db::TFieldType::Float);
  // Net value of the row, gross less discount: 200,00 with a discount of 10,00 shows 190,00. It is
  // derived, so it follows whenever either column is recalculated.
  cdsNOTAITEM.OnCalcFields = [](db::TDataSet& d) {
    d.FieldByName("TOTAL_LIQUIDO").SetAsFloat(NumeroDaColuna(d, "NVLRBRUTOPRODUTO") - NumeroDaColuna(d, "NDESC_VALOR"));
  };
  Estrutura(conexao, cdsNOTAITEM, "TNOTAITEM");
  // The instalment dialog's columns and the keys of a stored instalment.
  finance::CriarDuplicatas(cdsDuplicatas);
  // The list is closed so that its definitions can grow, then created again with the old and new
  // columns. The added names must equal those of TNOTADUPLICATA, since Carregar matches by name.
  cdsDuplicatas.Close();
  cdsDuplicatas.FieldDefs().Add("HANDLE", db::TFieldType::Integer);
  cdsDuplicatas.FieldDefs().Add("ID_COBRANCA", db::TFieldType::String, 60);
  cdsDuplicatas.FieldDefs().Add("STATUS", db::TFieldType::String, 20);
  cdsDuplicatas.CreateDataSet();
  // Set after CreateDataSet, on the fields of the list just created. The formats change only what
  // is shown, not the stored value.
  cdsDuplicatas.FieldByName("DVENCIMENTO").DisplayFormat = "dd/mm/yyyy";
  cdsDuplicatas.FieldByName("NVALOR").DisplayFormat = "###,###,##0.00";
  fuel::TFormNotaTanque::DefinirCdsTanque(cdsTanque);
  cashier::TFormNotaCupom::DefinirCupomREF(cdsCupomREF);
}

void TNotaManual::Limpar() {
  for (db::TClientDataSet* lista : {&cdsNota, &cdsNOTAITEM, &cdsDuplicatas, &cdsTanque, &cdsCupomREF}) {
    // Cancel comes first so that a row still being keyed in is dropped and does not outlive the
    // emptying.
    lista->Cancel();
    lista->EmptyDataSet();
  }
}

// The lists are emptied before the query, so an unknown handle returns false with the former note
// already gone.
bool TNotaManual::CarregarNota(long long handle) {
  Limpar();
  Carregar(conexao_, cdsNota, "SELECT * FROM TNOTA WHERE HANDLE = :TNOTA", handle);
  if (cdsNota.IsEmpty()) return false;
  // HANDLE settles the order of items with equal NORDEMITEM. Itens and GravarItens identify items
  // by position alone.
  Carregar(conexao_, cdsNOTAITEM, "SELECT * FROM TNOTAITEM WHERE TNOTA = :TNOTA ORDER BY NORDEMITEM, HANDLE", handle);
  Carregar(conexao_, cdsDuplicatas, "SELECT * FROM TNOTADUPLICATA WHERE TNOTA = :TNOTA ORDER BY CNUMERO, HANDLE",
           handle);
  Carregar(conexao_, cdsTanque, "SELECT * FROM TNOTATANQUE WHERE TNOTA = :TNOTA", handle);
  Carregar(conexao_, cdsCupomREF, "SELECT * FROM TNOTACUPOM WHERE TNOTA = :TNOTA", handle);
  return true;
}

// Loads the old note whole and then replaces its head. Head columns absent from `cabecalho` are
// not inherited from the old note.
bool TNotaManual::CarregarComoNova(long long origem, const std::map<std::string, rtl::Variant>& cabecalho) {
  if (!CarregarNota(origem)) return false;
  cdsNota.EmptyDataSet();
  cdsNota.Append();
  for (const auto& [coluna, valor] : cabecalho) cdsNota.FieldByName(coluna).SetValue(valor);
  cdsNota.Post();
  // `cabecalho` must contain HANDLE: the value read here ties the copied items to the new head.
  const rtl::Variant handle = cdsNota.FieldByName("HANDLE").Value();
  for (cdsNOTAITEM.First(); !cdsNOTAITEM.Eof(); cdsNOTAITEM.Next()) {
    cdsNOTAITEM.Edit();
    cdsNOTAITEM.FieldByName("HANDLE").Clear();
    cdsNOTAITEM.FieldByName("TNOTA").SetValue(handle);
    cdsNOTAITEM.Post();
  }
  for (cdsDuplicatas.First(); !cdsDuplicatas.Eof(); cdsDuplicatas.Next()) {
    cdsDuplicatas.Edit();
    // Must be read before ID_COBRANCA is cleared below, or no instalment would ask for a boleto.
    // One with charge "123" gets "S", one with a blank id gets "N".
    const bool cobranca = !rtl::Trim(cdsDuplicatas.FieldByName("ID_COBRANCA").AsString()).empty();
    cdsDuplicatas.FieldByName("GERA_BOLETO").SetAsString(cobranca ? "S" : "N");
    for (const char* coluna : {"HANDLE", "ID_COBRANCA", "STATUS"}) cdsDuplicatas.FieldByName(coluna).Clear();
    cdsDuplicatas.Post();
  }
  cdsTanque.EmptyDataSet();
  // The loops above stopped past the last row, so the cursors go back to the start.
  for (db::TClientDataSet* lista : {&cdsNOTAITEM, &cdsDuplicatas, &cdsCupomREF}) lista->First();
  return true;
}

std::vector<TItemCalculo> TNotaManual::Itens() const {
  // Read in place: a row being keyed in stays pending and is not counted.
  std::vector<TItemCalculo> itens;
  // Reads by row number instead of moving the cursor, so the user's current row is undisturbed and
  // the method can be const.
  const db::TDataSet& ds = cdsNOTAITEM;
  for (int r = 0; r < ds.RecordCount(); ++r)
    itens.push_back(Ler([&](const char* coluna) { return ds.RowValue(r, ds.FieldByName(coluna).Index()); }));
  return itens;
}

// Pairs itens[k] with the k-th row, so the vector must keep the order Itens() gave and no row may
// be added or removed in between. With unequal lengths the surplus on either side is left alone.
// The cursor does move.
void TNotaManual::GravarItens(const std::vector<TItemCalculo>& itens) {
  std::size_t k = 0;
  for (cdsNOTAITEM.First(); !cdsNOTAITEM.Eof() && k < itens.size(); cdsNOTAITEM.Next(), ++k) {
    EscreverItem(cdsNOTAITEM, itens[k]);
    cdsNOTAITEM.Post();
  }
}

TTotaisNota TNotaManual::Totais() const {
  TTotaisNota t;
  // Without a head row there is nothing to read, and the struct's defaults are returned.
  if (cdsNota.IsEmpty()) return t;
  for (const auto& [coluna, membro] : kColunasNota) t.*membro = NumeroDaColuna(cdsNota, coluna);
  return t;
}

void TNotaManual::GravarTotais(const TTotaisNota& totais) {
  // If the head is already being edited, the Post below also stores the user's other pending
  // changes to it.
  Editar(cdsNota);
  for (const auto& [coluna, membro] : kColunasNota) cdsNota.FieldByName(coluna).SetAsFloat(totais.*membro);
  cdsNota.Post();
}

}  // namespace invoicing::manual
