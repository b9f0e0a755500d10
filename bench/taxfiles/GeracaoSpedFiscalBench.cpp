// The EFD ICMS/IPI file of a busy month from the database: the seeded month
// of the fuel station plus 100,000 authorised NFC-e of three items each
// (300,000 coupon items) on an SQLite file, generated whole (blocks 0 to 9).
// Reports the time of one generation and the coupon items per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/MigrationRunner.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "taxfiles/geracao/GeracaoSpedFiscal.h"
#include "tests/TestSupport.h"
#include "tests/fiscal/MesPosto.h"

namespace {

constexpr int kCupons = 100000;
constexpr int kItensPorCupom = 3;

namespace mes = testing_fiscal::mes_posto;

void InserirCupons(db::TConnection& conn) {
  db::TTransaction t(conn);
  db::TQuery cupom(conn, "cupom"), item(conn, "item"), pagamento(conn, "pagamento");
  cupom.SetSQL(
      "INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, ID_CONTRIBUINTE, DATA_MOVIMENTO, DATAHORA, CANCELADO, ECF_TIPO, "
      "SERIENFCE, NUMERONFCE, CHAVENFCE, PROTOCOLONFCE) VALUES (:COO, 'BENCH', 1, :E, :DIA, :HORA, 'N', 'NFC-E', 2, "
      ":COO, :CHAVE, :PROT)");
  item.SetSQL(
      "INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR, VALOR_LIQ, DESCONTO, ALIQ, CANCELADO) "
      "VALUES (:COO, 'BENCH', :ITEM, :PRODUTO, 1, :VALOR, :VALOR, 0, :ALIQ, 'N')");
  pagamento.SetSQL(
      "INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, VALOR, INDICE, DESCRICAO, TIPO_CART, ID_CONTRIBUINTE) "
      "VALUES (:COO, 'BENCH', 1, :VALOR, 1, 'DINHEIRO', '0', :E)");
  for (auto* q : {&cupom, &item, &pagamento}) q->Prepare();
  const int produtos[kItensPorCupom] = {mes::kGasolina, mes::kRefrigerante, mes::kLubrificante};
  const double aliquotas[kItensPorCupom] = {0, 18, 0};
  for (int n = 1; n <= kCupons; ++n) {
    const int coo = 100000 + n;
    const rtl::TDateTime dia = mes::Inicio() + (n % 31);
    cupom.ParamByName("COO").SetAsInteger(coo);
    cupom.ParamByName("E").SetAsInteger(mes::kEmpresa);
    cupom.ParamByName("DIA").SetAsDate(dia);
    cupom.ParamByName("HORA").SetAsDateTime(dia + 0.5);
    const std::string numero = std::to_string(coo);
    cupom.ParamByName("CHAVE").SetAsString("NFe4124031122" + std::string(34 - numero.size(), '0') + numero);
    cupom.ParamByName("PROT").SetAsString("1412400" + numero);
    cupom.ExecSQL();
    double total = 0;
    for (int i = 0; i < kItensPorCupom; ++i) {
      const double valor = 5.0 + (n + i) % 97;
      total += valor;
      item.ParamByName("COO").SetAsInteger(coo);
      item.ParamByName("ITEM").SetAsInteger(i + 1);
      item.ParamByName("PRODUTO").SetAsInteger(produtos[i]);
      item.ParamByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(valor));
      item.ParamByName("ALIQ").SetAsFloat(aliquotas[i]);
      item.ExecSQL();
    }
    pagamento.ParamByName("COO").SetAsInteger(coo);
    pagamento.ParamByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(total));
    pagamento.ParamByName("E").SetAsInteger(mes::kEmpresa);
    pagamento.ExecSQL();
  }
  t.Commit();
}

// One database for the whole run, filled once.
db::ConnectionParams Banco() {
  static testing_support::TempDir pasta;
  static const db::ConnectionParams params = [] {
    db::ConnectionParams p;
    p.Database = pasta.File("mes.db");
    db::TConnection conn(p);
    conn.Open();
    db::BringUpToDate(conn, (testing_support::SourceDir() / "schema").string(), db::TSchemaSet::Main);
    testing_fiscal::SemearMesPosto(conn);
    InserirCupons(conn);
    return p;
  }();
  return params;
}

void BM_GeracaoSpedFiscalMes(benchmark::State& state) {
  db::TConnection conn(Banco());
  conn.Open();
  testing_support::TempDir saida;
  taxfiles::screens::TOpcoesSpedFiscal opcoes;
  opcoes.Empresa = mes::kEmpresa;
  opcoes.DtIni = mes::Inicio();
  opcoes.DtFim = mes::Fim();
  opcoes.BlocoH = true;
  opcoes.DataInventario = mes::DataInventario();
  opcoes.Pasta = saida.Path().string();
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    taxfiles::screens::TGeracaoSpedFiscal geracao(conn, opcoes);
    const std::string arquivo = geracao.Gerar();
    bytes = std::filesystem::file_size(arquivo);
  }
  state.counters["itens_cupom"] = kCupons * kItensPorCupom;
  state.counters["itens/s"] =
      benchmark::Counter(static_cast<double>(kCupons) * kItensPorCupom, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes_arquivo"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GeracaoSpedFiscalMes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
