/*
 * Reads the fuellings of a period from the history table and lays them out as three printed
 * reports. Each report pairs a reading function, which fills plain structs, with a preparing
 * function that needs no database. The calibration report and the full list share one query that
 * differs only in filter and order, while the sales per day use an aggregated query of their own.
 * The reports with blocks find a block's end by comparing neighbouring rows, so they depend on the
 * order the queries give.
 */
#include "fuel/RelatoriosAbastecimento.h"

#include "cashier/LinhasRelatorio.h"
#include "core/dm.h"
#include "fuel/Formatos.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"

namespace fuel {

namespace {

// Pads to three digits, so 7 becomes "007". A null stays blank instead of showing as "000", as
// happens with the tank when the nozzle has no match in BICOS.
std::string Numero(const db::TField& f) { return f.IsNull() ? std::string() : rtl::FormatFloat("000", f.AsFloat()); }

// The condition and the order are pasted into the SQL as text, so pass fixed strings only. The
// condition follows the WHERE clause directly and must start with " AND " or be empty; the dates
// are bound as parameters.
std::vector<TAbastecimento> Abastecimentos(core::Tdm& dm, const std::string& condicao, const char* ordem,
                                           rtl::TDateTime d1, rtl::TDateTime d2) {
  db::TQuery q(dm.RESTDataBase);
  // The seller comes from a subquery with MIN so that a card linked to several sellers still gives
  // one row; a plain join would repeat the fuelling and inflate the totals. The left join keeps
  // fuellings whose nozzle is not registered.
  q.SetSQL("SELECT H.*, B.NRTANQUE AS TANQUE, B.NOME AS PRODUTO, "
           "(SELECT MIN(V.NOME) FROM CARTAO_ID C JOIN VENDEDOR V ON V.ID = C.ID_VENDEDOR "
           "WHERE C.IDENTFID = H.CARTAO) AS VENDEDOR FROM BICOSABASTHIST H LEFT JOIN BICOS B ON B.NRBICO = H.NRBICO "
           "WHERE H.DATA BETWEEN :DATA1 AND :DATA2" +
           condicao + " ORDER BY " + ordem);
  // Both ends are inclusive and cut to the date, so the same day given twice selects that one day.
  q.ParamByName("DATA1").SetAsDate(d1.DateOnly());
  q.ParamByName("DATA2").SetAsDate(d2.DateOnly());
  q.SetFieldType("DATA", db::TFieldType::Date);
  q.SetFieldType("HORA", db::TFieldType::DateTime);
  q.Open();
  std::vector<TAbastecimento> linhas;
  for (q.First(); !q.Eof(); q.Next()) {
    TAbastecimento a;
    a.Id = static_cast<int>(q.FieldByName("ID").AsInteger());
    a.Bico = Numero(q.FieldByName("NRBICO"));
    a.Tanque = Numero(q.FieldByName("TANQUE"));
    a.Produto = q.FieldByName("PRODUTO").AsString();
    a.Vendedor = q.FieldByName("VENDEDOR").AsString();
    a.Data = q.FieldByName("DATA").AsDateTime();
    a.Hora = q.FieldByName("HORA").AsDateTime();
    a.Litros = q.FieldByName("TOTAL_LITROS").AsFloat();
    a.Preco = q.FieldByName("PRECO_UNITARIO").AsFloat();
    a.Total = q.FieldByName("TOTAL_PAGAR").AsFloat();
    a.EI = q.FieldByName("ENCERRANTE_ANTERIOR").AsFloat();
    a.EF = q.FieldByName("ENCERRANTE").AsFloat();
    linhas.push_back(a);
  }
  return linhas;
}

}  // namespace

std::vector<TAbastecimento> LerAfericoes(core::Tdm& dm, rtl::TDateTime data1, rtl::TDateTime data2) {
  return Abastecimentos(dm, " AND H.CUPOM = 'F'", "H.DATA, H.NRBICO", data1, data2);
}

report::TPreparedReport PrepararAfericoes(const std::vector<TAbastecimento>& linhas, const std::string& titulo) {
  cashier::TLinhasRelatorio r({20, 20, 60, 28, 28, 28});
  r.Titulo(titulo);
  // The outer loop has no step of its own: the inner one advances the index through a day. It
  // takes at least the row that opened the block, so the outer loop cannot stall.
  for (std::size_t i = 0; i < linhas.size();) {
    const rtl::TDateTime dia = linhas[i].Data;
    r.Branco();
    r.Linha({"Data: " + rtl::DateToStr(dia)}, true);
    r.Linha({"Bico", "Tanque", "Produto", "Total LT", "R$ Unitário", "R$ Total"}, true);
    double litros = 0, total = 0;
    // Days are compared without their time part, so fuellings of one date stay in one block
    // whatever time their field may carry.
    for (; i < linhas.size() && linhas[i].Data.DateOnly() == dia.DateOnly(); ++i) {
      const TAbastecimento& a = linhas[i];
      r.Linha({a.Bico, a.Tanque, a.Produto, L3(a.Litros), V2(a.Preco), V2(a.Total)});
      litros += a.Litros;
      total += a.Total;
    }
    r.Linha({"Total por Dia", "", "", V2(litros), "", V2(total)}, true);
  }
  return r.Preparar();
}

std::vector<TVendaCombustivelDia> LerVendasCombustivelDia(core::Tdm& dm, rtl::TDateTime data1, rtl::TDateTime data2,
                                                          std::optional<int> produto) {
  db::TQuery q(dm.RESTDataBase);
  // COALESCE keeps the rows whose CUPOM is null, which a bare <> 'F' would drop in SQL. The inner
  // joins leave out fuellings whose nozzle or product is not found.
  q.SetSQL(std::string("SELECT B.CODIGO, P.DESCRICAO, H.DATA, SUM(H.TOTAL_LITROS_AJUSTADO) AS LITROS, "
                       "SUM(H.TOTAL_PAGAR) AS TOTAL FROM BICOSABASTHIST H JOIN BICOS B ON B.NRBICO = H.NRBICO "
                       "JOIN PRODUTOS P ON P.ID = B.CODIGO WHERE H.DATA BETWEEN :DATA1 AND :DATA2 "
                       "AND COALESCE(H.CUPOM, '') <> 'F' AND P.TIPO = '2'") +
           (produto ? " AND B.CODIGO = :CODIGO" : "") +
           " GROUP BY B.CODIGO, P.DESCRICAO, H.DATA ORDER BY B.CODIGO, H.DATA");
  q.ParamByName("DATA1").SetAsDate(data1.DateOnly());
  q.ParamByName("DATA2").SetAsDate(data2.DateOnly());
  // Bound only when the placeholder was added to the text above; the two tests on the product must
  // stay in step.
  if (produto) q.ParamByName("CODIGO").SetAsInteger(*produto);
  q.SetFieldType("DATA", db::TFieldType::Date);
  q.Open();
  std::vector<TVendaCombustivelDia> linhas;
  for (q.First(); !q.Eof(); q.Next())
    linhas.push_back({static_cast<int>(q.FieldByName("CODIGO").AsInteger()), q.FieldByName("DESCRICAO").AsString(),
                      q.FieldByName("DATA").AsDateTime(), q.FieldByName("LITROS").AsFloat(),
                      q.FieldByName("TOTAL").AsFloat()});
  return linhas;
}

report::TPreparedReport PrepararVendasCombustivelDia(const std::vector<TVendaCombustivelDia>& linhas,
                                                     const std::string& periodo) {
  const auto litros = [](double v) { return rtl::FormatFloat("###,###,##0.000", v); };
  const auto valor = [](double v) { return rtl::FormatFloat("###,###,##0.00", v); };
  cashier::TLinhasRelatorio r({60, 50, 50});
  r.Titulo("RELATORIO DE VENDAS DE COMBUSTIVEIS POR DIA");
  r.Linha({periodo});
  double litrosGeral = 0, totalGeral = 0;
  for (std::size_t i = 0; i < linhas.size();) {
    // A reference into the constant vector, so it still points to the block's first row while the
    // index moves on.
    const TVendaCombustivelDia& produto = linhas[i];
    r.Branco();
    r.Linha({produto.Descricao + " - " + std::to_string(produto.Codigo)}, true);
    r.Linha({"DIA", "TOTAL LT", "TOTAL R$"}, true);
    double l = 0, t = 0;
    // Blocks follow the product code, not the description, so two products with the same name stay
    // apart. This relies on the rows being ordered by code.
    for (; i < linhas.size() && linhas[i].Codigo == produto.Codigo; ++i) {
      r.Linha({rtl::DateToStr(linhas[i].Data), litros(linhas[i].Litros), valor(linhas[i].Total)});
      l += linhas[i].Litros;
      t += linhas[i].Total;
    }
    r.Linha({"TOTAIS", litros(l), valor(t)}, true);
    // The grand totals add up the product totals. Two products with 100 and 250 litres give 350.
    litrosGeral += l;
    totalGeral += t;
  }
  r.Branco();
  r.Linha({"TOTAL GERAL", litros(litrosGeral), valor(totalGeral)}, true);
  return r.Preparar();
}

std::vector<TAbastecimento> LerListaAbastecimentos(core::Tdm& dm, rtl::TDateTime data1, rtl::TDateTime data2) {
  // The empty condition lets calibrations through, so this list's litres can exceed those of the
  // sales report for the same period.
  return Abastecimentos(dm, "", "H.ID", data1, data2);
}

report::TPreparedReport PrepararListaAbastecimentos(const std::vector<TAbastecimento>& linhas,
                                                    const std::string& titulo) {
  cashier::TLinhasRelatorio r({45, 45, 45, 45});
  r.Titulo(titulo);
  double litros = 0, total = 0;
  for (const TAbastecimento& a : linhas) {
    r.Branco();
    // Date and time come from two separate fields. In these format strings "nn" means minutes,
    // since "mm" is the month.
    r.Linha({"Bico: " + a.Bico, "Data: " + rtl::FormatDateTime("dd/mm/yyyy", a.Data) + " " +
                                     rtl::FormatDateTime("hh:nn:ss", a.Hora),
             "Vl. Unitário: " + V2(a.Preco), "Litros: " + L3(a.Litros)});
    r.Linha({"R$ Total: " + V2(a.Total), "Vendedor: " + a.Vendedor, "EI: " + L3(a.EI), "EF: " + L3(a.EF)});
    litros += a.Litros;
    total += a.Total;
  }
  r.Branco();
  r.Linha({"Total de Litros: " + L3(litros), "Total em R$: " + V2(total)}, true);
  return r.Preparar();
}

}  // namespace fuel
