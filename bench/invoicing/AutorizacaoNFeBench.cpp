// Authorising NF-e one after another, as the back office sends them, against
// the loopback authority on an SQLite file of the machine's disk: each note
// (two items) stored beforehand (outside the measure), then sent through
// TEnvioNFe::EnviarNota, which numbers, signs, sends and stores the
// authorised note with its stock move: the unit of work the station
// reports as done. The time is the sending's wall time (`parede_ms`, the
// waits for the disk included) with the thread's processor time beside it
// (`cpu_ms`).
#include <benchmark/benchmark.h>

#include "bench/EsperaDoUsuario.h"
#include "invoicing/tests/SefazFixture.h"
#include "tests/ui/ScreenTest.h"

namespace {

using namespace invoicing_test;

// The tests' note fixture with the authority's stand-in, outside a test.
class TEmissao : public NotaSefazTest {
public:
  TEmissao() {
    testing_ui::App();
    SetUp();
  }
  ~TEmissao() override { TearDown(); }
  void TestBody() override {}

  bool Pronta() const { return envio_ != nullptr; }

  // Note `n` (from 2: note 1 is the fixture's), two items, no number yet.
  void NovaNota(int n) {
    Nota(n, kConsumidorSP, {{"NUMERONF", rtl::Variant()}});
    Item(100 * n + 1, n);
    Item(100 * n + 2, n);
    Totais(n, 2);
  }
  invoicing::TEnvioNota Enviar(int n) { return envio_->EnviarNota(n, false, true); }
};

void BM_AutorizacaoNFe(benchmark::State& state) {
  TEmissao emissao;
  if (!emissao.Pronta()) {
    state.SkipWithError("the note fixture did not start (NF-e schemas: set TRUMO_SCHEMAS)");
    return;
  }
  bench::TEsperaDoUsuario espera(state);
  int n = 1;
  for (auto _ : state) {
    emissao.NovaNota(++n);
    invoicing::TEnvioNota r;
    espera.Medir([&] { r = emissao.Enviar(n); });
    if (r.Resultado != invoicing::TResultadoEnvio::Autorizada) {
      state.SkipWithError(r.Mensagem.c_str());
      break;
    }
  }
}
BENCHMARK(BM_AutorizacaoNFe)->Unit(benchmark::kMillisecond)->Iterations(40)->UseManualTime();

}  // namespace
