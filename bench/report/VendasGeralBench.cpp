// The general sales report of a busy station's month: 300,000 coupon items
// (100,000 coupons of 400 shop products in 20 groups), 30,000 fuellings on
// 8 nozzles, 3,000 order items, 300 payables and 100 cashier expenses, and 60,000 card payments, on a
// SQLite database. One run reads the four sections and writes the PDF; the
// counters give the items read per second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

#include <filesystem>

#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/db/MigrationRunner.h"
#include "platform/ui/Seams.h"
#include "reports/screens/FrmRelVendasGeral.h"
#include "tests/TestSupport.h"

namespace {

// Drives the report's own screen through its export button, over a month of data written by SQL.
// Mes creates and fills the database once in a temporary folder, and the screen reaches it through
// the data module's connection. An iteration removes the last PDF, clicks, and checks that a new
// one is there; a message from the screen becomes the error that ends the run. The count must stay
// a multiple of 3, as coupons are made for a third of it.
constexpr int kItens = 300000;

// Statements that fill the month; n counts from 1 to the given number.
void Semear(db::TConnection& c) {
  const auto serie = [](int n) {
    // A recursive query giving the rows I = 1 to n, to be placed right before the SELECT of an
    // INSERT. The first row comes without a test, so n below 1 would still give one row.
    return "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " + std::to_string(n) + ") ";
  };
  c.ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, CNPJ, RAMO) VALUES (1, 'AUTO POSTO MODELO LTDA', "
            "'12.345.678/0001-90', 2)");
  c.ExecSQL("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (1, 1, '2026-11-01', 1)");
  c.ExecSQL("INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (1, 'CONVENIENCIA'), (2, 'COMBUSTIVEIS')");
  c.ExecSQL("INSERT INTO GRUPOS (CODIGO, DESCRICAO, ID_PAI) " + serie(20) + "SELECT I, 'GRUPO ' || I, 1 FROM N");
  // Products 1 to 4 are the fuels, without a subgroup; 5 to 404 are the 400 shop products, spread
  // over groups 1 to 20 by I % 20 + 1, so product 20 lands in group 1. The inserts below count on
  // these ranges.
  c.ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, TIPO, ID_GRUPO_GERAL, ID_GRUPO) " + serie(404) +
            "SELECT I, CASE WHEN I <= 4 THEN 'COMBUSTIVEL ' ELSE 'PRODUTO DE CONVENIENCIA ' END || I,"
            " CASE WHEN I <= 4 THEN '2' ELSE '0' END, CASE WHEN I <= 4 THEN 2 ELSE 1 END,"
            " CASE WHEN I <= 4 THEN NULL ELSE I % 20 + 1 END FROM N");
  // Nozzles 1 to 4 and 5 to 8 both map to 1 to 4, so nozzle 5 sells fuel 1 again and no code falls
  // outside the fuel products.
  c.ExecSQL("INSERT INTO BICOS (NRBICO, NRTANQUE, CODIGO, ID_CONTRIBUINTE) " + serie(8) +
            "SELECT I, (I - 1) % 4 + 1, (I - 1) % 4 + 1, 1 FROM N");
  // I % 30 days after the 1st stays within November, and I % 86400 seconds never spills into the
  // next day. Row 30, for example, is nozzle 7 on the 1st with 20 litres, 125.80 in all.
  c.ExecSQL("INSERT INTO BICOSABASTHIST (ID, NRBICO, DATA, HORA, TOTAL_LITROS_AJUSTADO, TOTAL_PAGAR, VL_CUSTO) " +
            serie(30000) +
            "SELECT I, I % 8 + 1, DATE('2026-11-01', '+' || (I % 30) || ' days'),"
            " DATETIME('2026-11-01', '+' || (I % 30) || ' days', '+' || (I % 86400) || ' seconds'),"
            " 20 + I % 30, (20 + I % 30) * 6.29, 5.10 FROM N");
  // One coupon in 500 is marked as cancelled, 200 of the 100,000.
  c.ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, DATAHORA, CANCELADO) " +
            serie(kItens / 3) +
            "SELECT I, 'ECF1', 1, DATE('2026-11-01', '+' || (I % 30) || ' days'),"
            " DATETIME('2026-11-01', '+' || (I % 30) || ' days', '+' || (I % 86400) || ' seconds'),"
            " CASE WHEN I % 500 = 0 THEN 'S' ELSE 'N' END FROM N");
  // Three items a coupon: I = 4 is item 1 of coupon 2, and I = 300000 is item 3 of coupon 100000,
  // the last one inserted above. 5 + I % 400 keeps to the shop products.
  c.ExecSQL("INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, DESCRICAO, QTD, VALOR, VALOR_LIQ, VL_CUSTO) " +
            serie(kItens) +
            "SELECT (I - 1) / 3 + 1, 'ECF1', (I - 1) % 3 + 1, 5 + I % 400, 'ITEM', 1 + I % 3, 4.50,"
            " (1 + I % 3) * 4.50, 2.80 FROM N");
  c.ExecSQL("INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, DATA_ABERTURA, DATA_PAG, ID_CONTRIBUINTE) " + serie(1000) +
            "SELECT I, 'P', DATETIME('2026-11-01', '+' || (I % 30) || ' days'),"
            " DATETIME('2026-11-01', '+' || (I % 30) || ' days', '+3600 seconds'), 1 FROM N");
  // Numbered like the coupon items, so 3000 rows fill exactly the 1000 orders above; TOTAL is 2
  // times 7.00.
  c.ExecSQL("INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, QTD, VALOR, TOTAL, VL_CUSTO, "
            "ID_CONTRIBUINTE) " +
            serie(3000) + "SELECT (I - 1) / 3 + 1, 'P', (I - 1) % 3 + 1, 5 + I % 400, 2, 7.00, 14.00, 4.10, 1 FROM N");
  c.ExecSQL("INSERT INTO DESPESAS (CODIGO, DESCRICAO, GRUPO) " + serie(10) + "SELECT I, 'DESPESA ' || I, 'DESPESAS' FROM N");
  c.ExecSQL("INSERT INTO DESPESAS_MOVIMENTO (COD_DESPESA, DATA, VALOR, REFERENCIA, NOME, ID_CONTRIBUINTE) " +
            serie(300) + "SELECT I % 10 + 1, DATE('2026-11-01', '+' || (I % 30) || ' days'), 120.00, 'REF ' || I,"
            " 'FORNECEDOR ' || I % 25, 1 FROM N");
  c.ExecSQL("INSERT INTO CF_DESPESAS (ID, ID_CAIXA, DATA, VALOR, HISTORICO, TIPO, ID_CONTRIBUINTE) " + serie(100) +
            "SELECT I, 1, DATETIME('2026-11-01', '+' || (I % 30) || ' days'), 35.00, 'DESPESA ' || I, 'DESPESA', 1"
            " FROM N");
  c.ExecSQL("INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, HOST, REDE, DTHORA_TEF, VALOR, DESC_TAXA, SALDO_TAXA, "
            "ID_CONTRIBUINTE) " +
            serie(60000) +
            "SELECT I, I, 'ECF1', CASE I % 4 WHEN 0 THEN 'VISA' WHEN 1 THEN 'MASTER' WHEN 2 THEN 'ELO' ELSE 'AMEX' END,"
            " 'CIELO', DATETIME('2026-11-01', '+' || (I % 30) || ' days', '+' || (I % 86400) || ' seconds'),"
            " 50.00, 1.00, 49.00, 1 FROM N");
}

struct Mes {
  testing_support::TempDir pasta;
  // Must stay below pasta: members are initialised in the order of their declaration, and this
  // path is taken from the folder.
  std::string arquivo = (pasta.Path() / "TRUMO.db").string();
  Mes() {
    db::ConnectionParams params;
    params.Database = arquivo;
    db::TConnection c(params);
    c.Open();
    db::BringUpToDate(c, (testing_support::SourceDir() / "schema").string(), db::TSchemaSet::Main);
    // One transaction around all the inserts spares SQLite a commit to disk for each statement.
    c.StartTransaction();
    Semear(c);
    c.Commit();
  }
};

void BM_RelatorioGeralDeVendas_MesDe300MilItens(benchmark::State& state) {
  // Has to be set before the QApplication is made, since Qt picks its platform plugin then;
  // offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char nome[] = "bench_report_vendas";
  char* argv[] = {nome, nullptr};
  static QApplication app(argc, argv);
  // Static, so a further call of this function reuses the filled month.
  static Mes mes;

  core::Tdm dm;
  dm.vCaminho = mes.pasta.Path().string();
  db::ConnectionParams params;
  params.Database = mes.arquivo;
  dm.Conexao.SetParams(params);
  dm.Conexao.Open();
  dm.RESTDataBase.Open("", 0, "", "");
  dm.FEmpresa = 1;
  // The hook that is given a file to open does nothing here, so no viewer is started by it during
  // the timing.
  core::TfrmFiltroRelatorio::AbrirArquivo = [](const std::string&) {};
  reports::TFrmRelVendasGeral tela(dm);
  tela.show();
  // The two dates span 1 to 30 November, the same days the seeded rows fall on.
  tela.Data1->setDate(QDate(2026, 11, 1));
  tela.data2->setDate(QDate(2026, 11, 30));
  tela.chkDespesaPDV->setChecked(true);
  // A message would wait for a person: it ends the run with its text.
  std::string erro;
  ui::ScopedMessageHandler mensagens([&erro](const ui::MessageRequest& m) {
    erro = m.text;
    return 0;
  });
  for (auto _ : state) {
    // Without this, the PDF of the iteration before would pass the check below even if the click
    // wrote nothing. A missing file, as on the first run, is no error for remove.
    std::filesystem::remove(tela.ArquivoPdf());
    tela.btnExportarPDF->click();
    if (!erro.empty() || !std::filesystem::exists(tela.ArquivoPdf())) {
      state.SkipWithError(("no PDF written: " + erro).c_str());
      break;
    }
  }
  // Counts the coupon items alone; fuellings, orders, expenses and card payments are read too but
  // not added to the rate.
  state.counters["itens_por_s"] =
      benchmark::Counter(static_cast<double>(kItens) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RelatorioGeralDeVendas_MesDe300MilItens)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
