// Field writer throughput: one million fields of mixed types through wCampo.

#include <benchmark/benchmark.h>

#include <array>

#include "nfe/model/Gerador.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace {

// Times one writer's wCampo over a table of ten field descriptions, which is built once outside
// the timing and cycled by index. An iteration starts with a fresh writer, so the text of one run
// does not pile onto the next; making the writer and reserving its buffer are therefore part of
// the measured time.
struct Campo {
  nfe::TdfTipoCampo tipo;
  const char* tag;
  int min, max, ocorrencias;
  rtl::Variant valor;
};

// A mix shaped like the fields of an invoice item: texts, codes, amounts,
// quantities, unit prices and a date.
std::array<Campo, 10> Mistura() {
  using nfe::TdfTipoCampo;
  return {{{TdfTipoCampo::tcStr, "xProd", 1, 120, 1, rtl::Variant("GASOLINA COMUM C - Bico 03 & Tanque 01")},
           {TdfTipoCampo::tcStr, "cProd", 1, 60, 1, rtl::Variant("000123")},
           {TdfTipoCampo::tcEsp, "NCM", 2, 8, 1, rtl::Variant("27101259")},
           {TdfTipoCampo::tcInt, "CFOP", 4, 4, 1, rtl::Variant(5656)},
           {TdfTipoCampo::tcDe4, "qCom", 1, 15, 1, rtl::Variant(rtl::Currency::FromScaled(412345))},
           {TdfTipoCampo::tcDe10, "vUnCom", 1, 21, 1, rtl::Variant(5.899)},
           {TdfTipoCampo::tcDe2, "vProd", 1, 15, 1, rtl::Variant(rtl::Currency::FromScaled(2432465))},
           {TdfTipoCampo::tcDe2, "vDesc", 1, 15, 0, rtl::Variant(0.0)},
           {TdfTipoCampo::tcDat, "dVal", 10, 10, 1, rtl::Variant(rtl::TDateTime(45000.0))},
           {TdfTipoCampo::tcStr, "xPed", 1, 15, 0, rtl::Variant("")}}};
}

void BM_wCampo_UmMilhaoDeCampos(benchmark::State& state) {
  const auto campos = Mistura();
  constexpr int kCampos = 1'000'000;
  for (auto _ : state) {
    nfe::TGerador g;
    g.Opcoes.QuebraLinha = ";";
    // Room for 40 bytes a field, 40,000,000 in all, is asked for up front, so that growing the
    // text weighs less on the figures.
    g.ArquivoFormatoXML.reserve(40u * kCampos);
    for (int i = 0; i < kCampos; ++i) {
      // With ten entries, i = 23 picks entry 3, the CFOP; a million divides evenly by ten, so each
      // entry is written 100,000 times.
      const Campo& c = campos[static_cast<std::size_t>(i) % campos.size()];
      g.wCampo(c.tipo, "I01", c.tag, c.min, c.max, c.ocorrencias, c.valor, "campo");
    }
    benchmark::DoNotOptimize(g.ArquivoFormatoXML.data());
  }
  state.SetItemsProcessed(state.iterations() * kCampos);
  state.counters["campos/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kCampos, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_wCampo_UmMilhaoDeCampos)->Unit(benchmark::kMillisecond);

}  // namespace
