// Closing orders at the desk one after another, as the cashier does, on an
// SQLite file of the machine's disk: each order saved (outside the measure)
// and then paid in cash through sales::BaixarPedido, the unit of work the
// station reports as done and that must be on the disk when it returns. The
// time is the closing's wall time (`parede_ms`, the wait for the disk
// included) with the thread's processor time beside it (`cpu_ms`).
#include <benchmark/benchmark.h>

#include "bench/EsperaDoUsuario.h"
#include "sales/FechamentoPedido.h"
#include "sales/tests/PedidoFixture.h"

namespace {

// The order module of the tests' fixture (a fresh database, a company, the
// logged-in cashier), outside a test.
class TCaixa : public PedidoFixture {
public:
  TCaixa() {
    SetUp();
    cliente_ = NovoCliente("ANA LIMA");
    produto_ = NovoProduto("OLEO", 42.61);
  }
  ~TCaixa() override { TearDown(); }
  void TestBody() override {}

  long long NovoPedido() { return SalvarPedido("P", produto_, 42.61, cliente_); }

  void PagarEmDinheiro(long long id) {
    db::TClientDataSet& formas = Pedido().cdsForma;
    formas.EmptyDataSet();
    formas.Append();
    formas.FieldByName("ITEM").SetAsInteger(1);
    formas.FieldByName("DESCRICAO").SetAsString("DINHEIRO");
    formas.FieldByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(42.61));
    formas.Post();
    sales::BaixarPedido(Pedido(), id, "P", formas);
  }

private:
  long long cliente_ = 0, produto_ = 0;
};

void BM_FechamentoPedido(benchmark::State& state) {
  TCaixa caixa;
  bench::TEsperaDoUsuario espera(state);
  for (auto _ : state) {
    const long long id = caixa.NovoPedido();
    espera.Medir([&] { caixa.PagarEmDinheiro(id); });
  }
}
BENCHMARK(BM_FechamentoPedido)->Unit(benchmark::kMillisecond)->Iterations(200)->UseManualTime();

}  // namespace
