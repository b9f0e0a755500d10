/*
 * Costs pump sales against purchase batches and reads the result back with profit figures.
 * CalcularGalonagem takes the sales sums in date order, skips those already in TANQUES_GALONAGEM,
 * and draws the rest from the tank's batches in TNOTATANQUE. Alocar writes one row for each batch
 * used and lowers that batch's SALDO, which the next sum then reads. LerGalonagem changes nothing;
 * it works out cost and profit from the stored rows.
 */
#include "fuel/Galonagem.h"

#include <cmath>
#include <set>

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"

namespace fuel {

namespace {

// Litres are floating-point sums and differences, so comparisons allow this margin instead of
// testing for exactly zero.
constexpr double kResto = 1e-6;  // litres below this are none

// One day's sales of a tank at one unit price, the unit that is costed or left pending.
struct TSoma {
  rtl::TDateTime Data;
  std::string Tanque, Descricao;
  int Produto = 0;
  double Preco = 0, Litros = 0, Total = 0;
};

// What is left of one purchase note in one tank, with its unit cost.
struct TLote {
  int Nota = 0;
  std::string NumeroNF;
  double Saldo = 0, Custo = 0;
};

// Writes the tank number with three digits, 7 as "007", because the batch and allocation queries
// compare it as text.
std::string Tanque(const rtl::Variant& v) { return rtl::FormatFloat("000", static_cast<double>(v.AsInteger())); }

// Both end days are included. The date comes first in the sort because sums use up batches in the
// order they are returned: an earlier day must draw first. A record with no CUPOM value counts as
// a sale; only 'F' is left out.
std::vector<TSoma> Somas(core::Tdm& dm, rtl::TDateTime d1, rtl::TDateTime d2) {
  db::TQuery q(dm.Conexao);
  q.SetSQL("SELECT H.DATA, B.NRTANQUE, B.CODIGO, P.DESCRICAO, H.PRECO_UNITARIO, SUM(H.TOTAL_LITROS) AS LITROS, "
           "SUM(H.TOTAL_PAGAR) AS TOTAL FROM BICOSABASTHIST H JOIN BICOS B ON B.NRBICO = H.NRBICO "
           "LEFT JOIN PRODUTOS P ON P.ID = B.CODIGO WHERE H.DATA BETWEEN :DATA1 AND :DATA2 "
           "AND COALESCE(H.CUPOM, '') <> 'F' GROUP BY H.DATA, B.NRTANQUE, B.CODIGO, P.DESCRICAO, H.PRECO_UNITARIO "
           "ORDER BY H.DATA, B.NRTANQUE, H.PRECO_UNITARIO");
  q.ParamByName("DATA1").SetAsDate(d1.DateOnly());
  q.ParamByName("DATA2").SetAsDate(d2.DateOnly());
  q.SetFieldType("DATA", db::TFieldType::Date);
  q.Open();
  std::vector<TSoma> somas;
  for (q.First(); !q.Eof(); q.Next())
    somas.push_back({q.FieldByName("DATA").AsDateTime(), Tanque(q.FieldByName("NRTANQUE").Value()),
                     q.FieldByName("DESCRICAO").AsString(), static_cast<int>(q.FieldByName("CODIGO").AsInteger()),
                     q.FieldByName("PRECO_UNITARIO").AsFloat(), q.FieldByName("LITROS").AsFloat(),
                     q.FieldByName("TOTAL").AsFloat()});
  return somas;
}

db::TParams ChaveSoma(const TSoma& s) {
  db::TParams p;
  p.Add("DATA").SetAsDate(s.Data);
  p.Add("NRTANQUE").SetAsString(s.Tanque);
  p.Add("PRECO").SetAsFloat(s.Preco);
  return p;
}

// Prices are compared with a margin of half the fourth decimal, since equality on floating-point
// values is unreliable: 5.899 matches 5.89901 but not 5.8991.
bool JaCusteada(core::Tdm& dm, const TSoma& s) {
  return dm.Conexao
             .ExecScalar("SELECT COUNT(*) FROM TANQUES_GALONAGEM WHERE DATA = :DATA AND NRTANQUE = :NRTANQUE "
                         "AND ABS(PRECO_UNITARIO - :PRECO) < 0.00005",
                         ChaveSoma(s))
             .AsInteger() > 0;
}

// The tank's open batches, oldest first (of one date, the lowest note first).
std::vector<TLote> Lotes(core::Tdm& dm, const std::string& tanque) {
  db::TQuery q(dm.Conexao);
  q.SetSQL("SELECT T.TNOTA, T.SALDO, T.CUSTO, N.NUMERONF FROM TNOTATANQUE T LEFT JOIN TNOTA N ON N.HANDLE = T.TNOTA "
           "WHERE T.NRTANQUE = :NRTANQUE AND T.SALDO > 0 ORDER BY T.DATA, T.TNOTA");
  q.ParamByName("NRTANQUE").SetAsString(tanque);
  q.Open();
  std::vector<TLote> lotes;
  for (q.First(); !q.Eof(); q.Next())
    lotes.push_back({static_cast<int>(q.FieldByName("TNOTA").AsInteger()), q.FieldByName("NUMERONF").AsString(),
                     q.FieldByName("SALDO").AsFloat(), q.FieldByName("CUSTO").AsFloat()});
  return lotes;
}

// The allocation row and the reduced balance belong together, so this must run inside the caller's
// transaction. With only one of them stored, the batch's balance would no longer agree with the
// litres charged to it.
void Alocar(core::Tdm& dm, const TSoma& s, const TLote& lote, double litros, double total) {
  db::TParams p;
  p.Add("DATA").SetAsDate(s.Data);
  p.Add("NRTANQUE").SetAsString(s.Tanque);
  p.Add("ID").SetAsInteger(s.Produto);
  p.Add("DESCRICAO").SetAsString(s.Descricao);
  p.Add("LITROS").SetAsFloat(litros);
  p.Add("PRECO").SetAsFloat(s.Preco);
  p.Add("TOTAL").SetAsFloat(total);
  p.Add("CUSTO").SetAsFloat(lote.Custo);
  p.Add("NUMERONF").SetAsString(lote.NumeroNF);
  p.Add("TNOTA").SetAsInteger(lote.Nota);
  dm.Conexao.ExecSQL("INSERT INTO TANQUES_GALONAGEM (DATA, NRTANQUE, ID, DESCRICAO, LITROS, PRECO_UNITARIO, TOTAL, "
                     "CUSTO, NUMERONF, TNOTA) VALUES (:DATA, :NRTANQUE, :ID, :DESCRICAO, :LITROS, :PRECO, :TOTAL, "
                     ":CUSTO, :NUMERONF, :TNOTA)",
                     p);
  db::TParams b;
  b.Add("LITROS").SetAsFloat(litros);
  b.Add("TNOTA").SetAsInteger(lote.Nota);
  b.Add("NRTANQUE").SetAsString(s.Tanque);
  dm.Conexao.ExecSQL("UPDATE TNOTATANQUE SET SALDO = SALDO - :LITROS WHERE TNOTA = :TNOTA AND NRTANQUE = :NRTANQUE", b);
}

}  // namespace

TResultadoGalonagem CalcularGalonagem(core::Tdm& dm, rtl::TDateTime data1, rtl::TDateTime data2) {
  TResultadoGalonagem r;
  std::set<std::string> tanquesEmEspera;
  for (const TSoma& s : Somas(dm, data1, data2)) {
    // This test comes before the waiting check, so a sum costed by an earlier run is neither
    // reported as pending nor makes its tank wait.
    if (s.Litros <= kResto || JaCusteada(dm, s)) continue;
    // Read again for each sum, because the sum before it may have lowered these balances.
    const std::vector<TLote> lotes = Lotes(dm, s.Tanque);
    double aberto = 0;
    for (const TLote& l : lotes) aberto += l.Saldo;
    // Once one sum of a tank falls short, the tank's later sums wait too, even if they would fit.
    // With 500 litres open, a sum of 800 is pending with 300 uncovered; the next day's 200 is also
    // pending, with 0 uncovered.
    if (tanquesEmEspera.count(s.Tanque) || aberto + kResto < s.Litros) {
      tanquesEmEspera.insert(s.Tanque);
      r.Pendentes.push_back({s.Data, s.Tanque, s.Preco, s.Litros, std::max(0.0, s.Litros - aberto)});
      continue;
    }
    // One transaction for each sum: if a later sum fails, those already committed stay costed and
    // the next run skips them.
    db::TTransaction transacao(dm.Conexao);
    double resta = s.Litros;
    // For example, 1000 litres at 5.00 against batches of 300 and 2000: the first gives 300 litres
    // for 1500.00, the second 700 for 3500.00 and keeps 1300.
    for (const TLote& l : lotes) {
      if (resta <= kResto) break;
      // The whole sum fits the batch: its own total; otherwise the batch's litres at the price.
      if (resta < l.Saldo) {
        Alocar(dm, s, l, resta, resta == s.Litros ? s.Total : resta * s.Preco);
        resta = 0;
      } else {
        Alocar(dm, s, l, l.Saldo, l.Saldo * s.Preco);
        resta -= l.Saldo;
      }
    }
    transacao.Commit();
    ++r.Custeadas;
  }
  return r;
}

// The subquery needs the dialect's row limit because a note may be spread over several tanks, and
// a scalar subquery may return only one row.
std::vector<TLinhaGalonagem> LerGalonagem(core::Tdm& dm, rtl::TDateTime data1, rtl::TDateTime data2) {
  db::TQuery q(dm.Conexao);
  q.SetSQL("SELECT G.*, (SELECT T.QTD FROM TNOTATANQUE T WHERE T.TNOTA = G.TNOTA ORDER BY T.NRTANQUE "
           + dm.Conexao.SQLDialect().Limit(1) +
           ") AS QTDORIG FROM TANQUES_GALONAGEM G WHERE G.DATA BETWEEN :DATA1 AND :DATA2 "
           "ORDER BY G.ID, G.NUMERONF, G.DATA");
  q.ParamByName("DATA1").SetAsDate(data1.DateOnly());
  q.ParamByName("DATA2").SetAsDate(data2.DateOnly());
  q.SetFieldType("DATA", db::TFieldType::Date);
  q.Open();
  std::vector<TLinhaGalonagem> linhas;
  for (q.First(); !q.Eof(); q.Next()) {
    TLinhaGalonagem l;
    l.Data = q.FieldByName("DATA").AsDateTime();
    l.Produto = static_cast<int>(q.FieldByName("ID").AsInteger());
    l.Descricao = q.FieldByName("DESCRICAO").AsString();
    l.NumeroNF = q.FieldByName("NUMERONF").AsString();
    l.Tanque = q.FieldByName("NRTANQUE").AsString();
    l.Nota = static_cast<int>(q.FieldByName("TNOTA").AsInteger());
    l.Litros = q.FieldByName("LITROS").AsFloat();
    l.Preco = q.FieldByName("PRECO_UNITARIO").AsFloat();
    l.Total = q.FieldByName("TOTAL").AsFloat();
    l.Custo = q.FieldByName("CUSTO").AsFloat();
    l.TotalCusto = l.Litros * l.Custo;
    l.LucroUnitario = l.Preco - l.Custo;
    l.Lucro = l.Total - l.TotalCusto;
    // 300 litres sold at 5.00 with a cost of 4.20 give 1500 in sales, 1260 in cost, a profit of
    // 240 and 16 %. Totals within half a cent of zero give 0 % and avoid the division.
    l.LucroPercentual = std::fabs(l.Total) > 0.005 ? l.Lucro / l.Total * 100.0 : 0.0;
    l.QtdOriginal = q.FieldByName("QTDORIG").AsFloat();
    linhas.push_back(l);
  }
  return linhas;
}

}  // namespace fuel
