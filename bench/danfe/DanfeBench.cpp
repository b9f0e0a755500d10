// The A4 DANFE of a 50-item note rendered to PDF: filling the datasets,
// laying out the pages and writing the document. Reports pages per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "danfe/report/FiscNFeDANFEFR.h"
#include "danfe/report/Layouts.h"
#include "danfe/tests/DanfeTeste.h"

namespace {

void BM_DanfeCinquentaItensPdf(benchmark::State& state) {
  nfe::TNFe nota;
  danfe_teste::PreencherNFe(nota, 50);
  danfe::TFiscNFeDANFEFR danfe;
  danfe.FastFile(danfe::kLayoutDANFeRetrato);
  std::size_t paginas = 0, bytes = 0;
  std::string ultimo;
  for (auto _ : state) {
    std::ostringstream pdf;
    danfe.ImprimirDANFEPDF(pdf, &nota);
    paginas += danfe.Dados().Paginas().PageCount();
    ultimo = pdf.str();
    bytes += ultimo.size();
  }
  state.counters["paginas/s"] = benchmark::Counter(static_cast<double>(paginas), benchmark::Counter::kIsRate);
  state.counters["paginas"] = static_cast<double>(danfe.Dados().Paginas().PageCount());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // BENCH_DANFE_PDF=<file> keeps the last document for a look.
  if (const char* arquivo = std::getenv("BENCH_DANFE_PDF")) std::ofstream(arquivo, std::ios::binary) << ultimo;
}
BENCHMARK(BM_DanfeCinquentaItensPdf)->Unit(benchmark::kMillisecond);

}  // namespace
