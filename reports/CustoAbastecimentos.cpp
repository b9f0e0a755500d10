/*
 * Works out which unit cost holds on which days for each nozzle of a company and writes it into
 * the recorded fuellings. CalcularCustos loads a nozzle's purchases, hands them to IntervalosBico
 * with a callback that looks up an older cost, and gathers the returned spans. The updates start
 * only after the last nozzle's spans are ready, so the older costs are read before this run
 * changes any row. Reading and writing share one transaction, committed at the end.
 */
#include "reports/CustoAbastecimentos.h"

#include <algorithm>
#include <cmath>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace reports {

namespace {

// Costs come from money columns with four decimals.
bool Conhecido(double custo) { return std::abs(custo) >= 0.00005; }

}  // namespace

std::vector<TIntervaloCusto> IntervalosBico(long long bico, const std::vector<TCompraCusto>& compras,
                                            rtl::TDateTime d1, rtl::TDateTime d2,
                                            const std::function<double(rtl::TDateTime)>& custoAnterior) {
  std::vector<TIntervaloCusto> intervalos;
  for (std::size_t i = 0; i < compras.size(); ++i) {
    // Each purchase holds until the day before the next one; the last one
    // holds its own day and the closing span below carries it to the end.
    const rtl::TDateTime inicio = compras[i].Data;
    // Purchases on days 10 and 20 give the spans 10..19 and 20..20. With two purchases on day 10
    // the first would end on day 9, so its end is raised and both cover day 10.
    rtl::TDateTime fim = (i + 1 < compras.size() ? compras[i + 1].Data : inicio) - 1;
    if (fim < inicio) fim = inicio;
    intervalos.push_back({bico, compras[i].Custo, inicio, fim});
  }
  const auto porInicio = [](const TIntervaloCusto& a, const TIntervaloCusto& b) { return a.D1 < b.D1; };

  // The comparison is exact, so d1 must be a whole day, as the purchase days are.
  const bool abre = std::any_of(intervalos.begin(), intervalos.end(), [&](auto& i) { return i.D1 == d1; });
  if (!abre) {
    // With d1 on day 1 and a first purchase on day 10, the opening span is 1..9 at that purchase's
    // cost. Without purchases it is d1 alone, and the closing step covers the days after it.
    rtl::TDateTime primeiro = d1;
    double custo = 0;
    if (!intervalos.empty()) primeiro = intervalos.front().D1, custo = intervalos.front().CUSTO;
    // Reached with no cost when there are no purchases or the first one costs zero. The purchase's
    // own span keeps its zero either way.
    if (!Conhecido(custo)) custo = custoAnterior(d1);
    intervalos.insert(intervalos.begin(), {bico, custo, d1, std::max(d1, primeiro - 1)});
  }
  const bool fecha = std::any_of(intervalos.begin(), intervalos.end(), [&](auto& i) { return i.D2 == d2; });
  if (!fecha) {
    std::stable_sort(intervalos.begin(), intervalos.end(), porInicio);
    // The list has at least one span by now, from a purchase or the opening step, so back() is
    // valid.
    const TIntervaloCusto ultimo = intervalos.back();
    double custo = ultimo.CUSTO;
    if (!Conhecido(custo)) custo = custoAnterior(d2);
    // After a last purchase on day 20, with d2 on day 30, this adds 21..30.
    intervalos.push_back({bico, custo, std::min(d2, ultimo.D2 + 1), d2});
  }
  // Must be stable: spans that start on the same day stay in purchase order, and the later one
  // overwrites the shared day when the updates run.
  std::stable_sort(intervalos.begin(), intervalos.end(), porInicio);
  return intervalos;
}

std::vector<TIntervaloCusto> CalcularCustos(db::TConnection& conexao, long long empresa, rtl::TDateTime d1,
                                            rtl::TDateTime d2, const std::function<void(int, int)>& passo) {
  db::TTransaction transacao(conexao);
  db::TQuery bicos(conexao);
  bicos.SetSQL("SELECT NRBICO, CODIGO FROM BICOS WHERE ID_CONTRIBUINTE = :EMPRESA ORDER BY NRBICO");
  bicos.ParamByName("EMPRESA").SetAsInteger(empresa);
  bicos.Open();

  // Purchases are inbound notes of the company; a note's issue is a moment,
  // its day is what counts.
  db::TQuery compras(conexao);
  // DISTINCT folds equal costs of one day into one row. Different costs of a day come in rising
  // order, so the highest is applied last and wins.
  compras.SetSQL("SELECT DISTINCT " + conexao.SQLDialect().DateOf("N.DDATAEMIT") +
                 " AS DIA, I.NCUSTOUNITARIO AS CUSTO"
                 " FROM TNOTA N INNER JOIN TNOTAITEM I ON I.TNOTA = N.HANDLE"
                 " WHERE N.ID_CONTRIBUINTE = :EMPRESA AND I.ID_CONTRIBUINTE = :EMPRESA AND N.CTIPONFE = '2'"
                 " AND I.FK_PRODUTO = :PRODUTO AND N.DDATAEMIT >= :D1 AND N.DDATAEMIT < :D2"
                 " ORDER BY 1, 2");
  // The latest positive cost of the same product before a day, on a
  // nozzle of the company.
  db::TQuery anterior(conexao);
  anterior.SetSQL("SELECT H.VL_CUSTO FROM BICOSABASTHIST H INNER JOIN BICOS B ON B.NRBICO = H.NRBICO"
                  " WHERE B.ID_CONTRIBUINTE = :EMPRESA AND B.CODIGO = :PRODUTO AND H.VL_CUSTO > 0"
                  " AND H.DATA < :DIA ORDER BY H.DATA DESC, H.HORA DESC, H.ID DESC" +
                  conexao.SQLDialect().Limit(1));

  std::vector<TIntervaloCusto> intervalos;
  int feitos = 0;
  int total = bicos.RecordCount();
  for (bicos.First(); !bicos.Eof(); bicos.Next()) {
    const long long bico = bicos.FieldByName("NRBICO").AsInteger();
    const long long produto = bicos.FieldByName("CODIGO").AsInteger();
    compras.Close();
    compras.ParamByName("EMPRESA").SetAsInteger(empresa);
    compras.ParamByName("PRODUTO").SetAsInteger(produto);
    compras.ParamByName("D1").SetAsDateTime(d1);
    // The statement compares with <, so the bound is the day after d2 and notes issued at any hour
    // of d2 are included.
    compras.ParamByName("D2").SetAsDateTime(d2 + 1);
    compras.Open();
    std::vector<TCompraCusto> lista;
    for (compras.First(); !compras.Eof(); compras.Next())
      lista.push_back({compras.FieldByName("DIA").AsDateTime(), compras.FieldByName("CUSTO").AsFloat()});
    const auto custoAnterior = [&](rtl::TDateTime dia) {
      anterior.Close();
      anterior.ParamByName("EMPRESA").SetAsInteger(empresa);
      anterior.ParamByName("PRODUTO").SetAsInteger(produto);
      anterior.ParamByName("DIA").SetAsDate(dia);
      anterior.Open();
      return anterior.IsEmpty() ? 0.0 : anterior.FieldByName("VL_CUSTO").AsFloat();
    };
    for (const TIntervaloCusto& i : IntervalosBico(bico, lista, d1, d2, custoAnterior)) intervalos.push_back(i);
    if (passo) passo(++feitos, total);
  }

  db::TQuery grava(conexao);
  grava.SetSQL("UPDATE BICOSABASTHIST SET VL_CUSTO = :CUSTO WHERE NRBICO = :NRBICO"
               " AND DATA BETWEEN :D1 AND :D2 AND COALESCE(CUPOM, '') <> 'F'");
  // The total grows once the spans are known: with 4 nozzles and 12 spans, passo goes from (4, 4)
  // to (5, 16) and ends on (16, 16).
  total += static_cast<int>(intervalos.size());
  for (const TIntervaloCusto& i : intervalos) {
    // Without a known cost the fuellings keep the one they have.
    if (Conhecido(i.CUSTO)) {
      grava.ParamByName("CUSTO").SetAsFloat(i.CUSTO);
      grava.ParamByName("NRBICO").SetAsInteger(i.NRBICO);
      grava.ParamByName("D1").SetAsDate(i.D1);
      grava.ParamByName("D2").SetAsDate(i.D2);
      grava.ExecSQL();
    }
    if (passo) passo(++feitos, total);
  }
  transacao.Commit();
  return intervalos;
}

}  // namespace reports
