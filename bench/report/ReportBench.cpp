// A typical management report: 1,000 rows in 10 groups on 30 A4 pages, with
// group totals, a summary and "page/total" numbering (two layout passes).
//
// BM_LayoutAgainstBaseline lays the report out alternately as reports do
// (text widths and display masks worked out once and reused) and with nothing
// reused, which is how the layout ran before; its counters give both times of
// the same run and the speed-up between them.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/report/MemoryDataSource.h"
#include "platform/report/PdfExport.h"
#include "platform/report/Report.h"
#include "platform/report/detail/LayoutEngine.h"

namespace {

// Build describes the report on a shared in-memory data set, and the benchmarks time its stages:
// laying out the pages, turning pages prepared beforehand into PDF bytes, and both together. The
// data is made on first use and then shared, while each benchmark builds its own TReport before
// its loop, so neither making the data nor describing the report is timed.
constexpr int kRows = 1000;
// Must divide kRows evenly: 1000 / 10 gives 100 rows a group, while 1005 rows would still give 100
// and start an eleventh group.
constexpr int kGroups = 10;
constexpr const char* kMoney = "###,###,##0.00";

report::TMemoryDataSource& Data() {
  // Filled by the first call and alive until the program ends, so the reference handed to
  // AddDataSet stays valid for any report.
  static report::TMemoryDataSource data = [] {
    report::TMemoryDataSource d({"GRUPO", "CODIGO", "DESCRICAO", "QTD", "VALOR", "DATA"});
    for (int i = 0; i < kRows; ++i) {
      // The rows come already in group order: i = 99 still belongs to Grupo 1 and i = 100 opens
      // Grupo 2. The date's day, 1 + i % 31, runs from 1 to 31, which is valid because the month
      // is May.
      d.AddRow({rtl::Variant("Grupo " + std::to_string(i / (kRows / kGroups) + 1)), rtl::Variant(100000 + i),
                rtl::Variant("Produto de conveniência número " + std::to_string(i + 1)),
                rtl::Variant(1.5 + i % 7), rtl::Variant(rtl::Currency::FromDouble(9.99 + i)),
                rtl::Variant(rtl::TDateTime::EncodeDate(2024, 5, 1 + i % 31))});
    }
    return d;
  }();
  return data;
}

void Build(report::TReport& rep) {
  rep.AddDataSet("Vendas", Data());
  rep.Title.Height = 12;
  rep.Title.AddText({0, 0, 190, 10}, "Relatório Geral de Vendas").Font.Size = 14;
  rep.PageHeader.Height = 6;
  rep.PageHeader.AddText({0, 0, 120, 6}, "Auto Posto Modelo Ltda");
  rep.PageFooter.Height = 6;
  rep.PageFooter.AddExpression({0, 0, 100, 6}, "FormatDateTime('dd/mm/yyyy hh:nn:ss', Now())");
  rep.PageFooter.AddExpression({150, 0, 40, 6}, "Page() + '/' + TotalPages()").HAlign = report::THAlign::Right;
  auto& sales = rep.AddSection("Vendas");
  sales.ColumnHeader.Height = 6;
  // The captions at 0, 20, 120 and 140 share the left edges of the detail fields below; Valor
  // starts at 165, inside its right-aligned column from 160 to 190. Moving a detail field means
  // moving its caption here too.
  for (auto [x, caption] : {std::pair{0.0, "Código"}, {20.0, "Descrição"}, {120.0, "Qtde."}, {140.0, "Data"},
                            {165.0, "Valor"}}) {
    sales.ColumnHeader.AddText({x, 0, 25, 6}, caption).Font.Bold = true;
  }
  // Drawn at 6, the bottom edge of the header band, so it has to follow if the band's height
  // changes.
  sales.ColumnHeader.AddLine({0, 6, 190, 0});
  auto& group = sales.AddGroup("GRUPO");
  group.Header.Height = 7;
  group.Header.AddExpression({0, 1, 100, 6}, "'Grupo: ' + GRUPO").Font.Bold = true;
  group.Footer.Height = 8;
  group.Footer.AddText({60, 1, 60, 6}, "Totais por Grupo");
  group.Footer.AddExpression({120, 1, 20, 6}, "Sum(QTD)", "#,0.00");
  group.Footer.AddExpression({160, 1, 30, 6}, "Sum(VALOR)", kMoney).HAlign = report::THAlign::Right;
  sales.Detail.Height = 7.2;
  sales.Detail.AddField({0, 0, 20, 7.2}, "CODIGO");
  sales.Detail.AddField({20, 0, 100, 7.2}, "DESCRICAO");
  sales.Detail.AddField({120, 0, 20, 7.2}, "QTD", "#,0.00");
  sales.Detail.AddField({140, 0, 25, 7.2}, "DATA", "dd/mm/yyyy");
  sales.Detail.AddField({160, 0, 30, 7.2}, "VALOR", kMoney).HAlign = report::THAlign::Right;
  rep.Summary.Height = 8;
  rep.Summary.AddText({60, 1, 60, 6}, "Totais Gerais");
  rep.Summary.AddExpression({160, 1, 30, 6}, "Sum(VALOR)", kMoney).HAlign = report::THAlign::Right;
}

void BM_Prepare(benchmark::State& state) {
  report::TReport rep;
  Build(rep);
  int pages = 0;
  // The count kept is that of the last run; the report and its data do not change between runs.
  for (auto _ : state) pages = rep.Prepare().PageCount();
  state.counters["pages"] = pages;
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);

// Milliseconds of one layout of the report.
double LayoutMs(report::TReport& rep, report::detail::TLayoutReuse reuse, int& pages) {
  // The data set is looked up before the clock starts, and the pages are counted after it stops.
  // The pages themselves are freed on return, so that cost is left out as well.
  const report::detail::TDataSetList dataSets{{"Vendas", rep.FindDataSet("Vendas")}};
  const auto start = std::chrono::steady_clock::now();
  const auto laidOut = report::detail::LayOut(rep, dataSets, reuse);
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  pages = static_cast<int>(laidOut.size());
  return elapsed.count();
}

// An iteration runs both layouts one after the other, so a slow spell of the machine tends to fall
// on both. The benchmark's own time covers the pair together; only the counters tell them apart.
void BM_LayoutAgainstBaseline(benchmark::State& state) {
  report::TReport rep;
  Build(rep);
  double layoutMs = 0, baselineMs = 0;
  int pages = 0, baselinePages = 0;
  for (auto _ : state) {
    layoutMs += LayoutMs(rep, {}, pages);
    baselineMs += LayoutMs(rep, {.TextWidths = false, .Masks = false}, baselinePages);
  }
  // The speed-up means something only if both ways did the same work; the page counts of the last
  // iteration are compared as a check on that.
  if (pages != baselinePages) state.SkipWithError("the baseline laid out another number of pages");
  const double runs = static_cast<double>(state.iterations());
  state.counters["pages"] = pages;
  state.counters["layout_ms"] = layoutMs / runs;
  state.counters["baseline_ms"] = baselineMs / runs;
  // A ratio of the two totals, so the number of runs cancels out: 300 ms against 100 ms gives 3.
  state.counters["speedup"] = baselineMs / layoutMs;
}
BENCHMARK(BM_LayoutAgainstBaseline)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ExportPdf(benchmark::State& state) {
  report::TReport rep;
  Build(rep);
  // Prepared once before the loop, so that only the export is timed.
  const report::TPreparedReport prepared = rep.Prepare();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = report::ExportPdfToBytes(prepared).size();
  state.counters["pages"] = prepared.PageCount();
  state.counters["kB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);

void BM_PrepareAndExportPdf(benchmark::State& state) {
  report::TReport rep;
  Build(rep);
  int pages = 0;
  for (auto _ : state) {
    const report::TPreparedReport prepared = rep.Prepare();
    pages = prepared.PageCount();
    benchmark::DoNotOptimize(report::ExportPdfToBytes(prepared));
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_PrepareAndExportPdf)->Unit(benchmark::kMillisecond);

}  // namespace
