// NF-e writer throughput on a 50-item note (half shop items, half fuel items
// with their fuel group and pump readings) beside its goal, and the schema
// check of one note.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "nfe/model/FusoHorario.h"
#include "nfe/model/NFeW.h"
#include "nfe/model/ValidadorSchema.h"
#include "bench/ThreadCpuTime.h"
#include "bench/nfe/Nota50Itens.h"
#include "tests/TestSupport.h"

namespace {

using namespace nfe_teste;
using nfe_bench::NotaDe50Itens;

// The writer's goal: 10,000 notes of 50 items per second on one core.
constexpr double kMetaNotasPorSegundo = 10'000;

void BM_GerarXml_NFe50Itens_10000Vezes(benchmark::State& state) {
  TNFe n;
  NotaDe50Itens(n);
  TNFeW w(n);
  constexpr int kNotas = 10'000;
  double segundos = 0;
  for (auto _ : state) {
    const double inicio = bench::ThreadCpuSeconds();
    for (int i = 0; i < kNotas; ++i) {
      w.GerarXml();
      benchmark::DoNotOptimize(w.Gerador.ArquivoFormatoXML.data());
    }
    segundos += bench::ThreadCpuSeconds() - inicio;
  }
  if (!w.Gerador.ListaDeAlertas.empty()) state.SkipWithError(w.Gerador.ListaDeAlertas.front().c_str());
  const double notasPorSegundo = static_cast<double>(state.iterations()) * kNotas / segundos;
  state.counters["notas/s"] = notasPorSegundo;
  state.counters["meta notas/s"] = kMetaNotasPorSegundo;
  state.counters["razao"] = notasPorSegundo / kMetaNotasPorSegundo;
  state.counters["bytes/nota"] = static_cast<double>(w.Gerador.ArquivoFormatoXML.size());
}
BENCHMARK(BM_GerarXml_NFe50Itens_10000Vezes)->Unit(benchmark::kMillisecond);

// The schema is compiled by the first call, outside the timing: this is the
// cost of checking one more note against the cached schema.
void BM_ValidarSchema_NFe50Itens(benchmark::State& state) {
  const std::string pasta = testing_support::NfeSchemasDir().string();
  if (pasta.empty()) {
    state.SkipWithError("NF-e schemas not found: set TRUMO_SCHEMAS");
    return;
  }
  TNFe n;
  NotaDe50Itens(n);
  TNFeW w(n);
  w.GerarXml();
  const std::string xml = w.Gerador.ArquivoFormatoXML;
  const nfe::TValidadorSchema validador(pasta);
  std::string erros;
  if (!validador.Validar(xml, "nfe_v4.00.xsd", erros)) {
    state.SkipWithError(erros.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(validador.Validar(xml, "nfe_v4.00.xsd", erros));
  state.counters["notas/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ValidarSchema_NFe50Itens)->Unit(benchmark::kMicrosecond);

}  // namespace
