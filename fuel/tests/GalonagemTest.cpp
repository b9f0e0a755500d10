// Gallonage costing on the seeded station day: gasoline's 130 litres over two
// batches, ethanol's 34 litres waiting while its batches hold only 30, a
// second run that adds nothing, calibrations never costed, and the report
// with a sale of 0 read back from its PDF.

#include <gtest/gtest.h>

#include <QDateEdit>

#include "cashier/tests/DiaCaixa.h"
#include "fuel/Galonagem.h"
#include "fuel/screens/frmRelGalonagem.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier_test::kDia;

// Runs the costing on a seeded day against a database and checks the rows in TANQUES_GALONAGEM,
// the balances left in TNOTATANQUE and the pending litres it returns. SetUp adds three batches on
// top of the station day of the base class, so each test starts with full balances. The first test
// runs the costing three times, adding a batch before the last run. The second reads the costed
// rows back and exports them through the report screen.
class GalonagemTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    // The older gasoline batch is smaller than the day's 130 litres, so the costing has to empty
    // it and go on to the next one.
    Lote(1, 700, "001", "2024-03-01", 100, 5.00);
    Lote(2, 701, "001", "2024-03-02", 1000, 5.10);
    Lote(3, 702, "002", "2024-03-01", 30, 3.50);
  }
  // SALDO starts equal to QTD, an untouched batch. The handle in TNOTA and the key in TNOTATANQUE
  // must match, since the number of the note is held only in TNOTA.
  void Lote(int nota, int numero, const char* tanque, const char* data, double qtd, double custo) {
    Sql("INSERT INTO TNOTA (HANDLE, CTIPONFE, NUMERONF) VALUES (" + std::to_string(nota) + ", '2', " +
        std::to_string(numero) + ")");
    Sql("INSERT INTO TNOTATANQUE (TNOTA, NRTANQUE, DATA, QTD, CUSTO, SALDO) VALUES (" + std::to_string(nota) + ", '" +
        tanque + "', '" + data + "', " + std::to_string(qtd) + ", " + std::to_string(custo) + ", " +
        std::to_string(qtd) + ")");
  }
  double Saldo(int nota) { return Valor("SELECT SALDO FROM TNOTATANQUE WHERE TNOTA = " + std::to_string(nota)); }
};

TEST_F(GalonagemTest, SalesCostedFirstInFirstOutAndLitresWithoutBatchWait) {
  const fuel::TResultadoGalonagem r = fuel::CalcularGalonagem(Dm(), kDia, kDia);
  // Gasoline counts once here although it is split over two batches and so writes two rows.
  EXPECT_EQ(r.Custeadas, 1);
  // Gasoline (tank 001, 5,79): 20 + 10 + 100 litres, the calibration left out.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TANQUES_GALONAGEM"), 2);
  // TOTAL is the sale, not the cost: 100 x 5,79 = 579, while CUSTO keeps the batch's price per
  // litre.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TANQUES_GALONAGEM WHERE TNOTA = 1 AND LITROS = 100 AND CUSTO = 5 "
                   "AND ABS(TOTAL - 579) < 0.001 AND NUMERONF = '700' AND ID = 1 AND DESCRICAO = 'GASOLINA COMUM'"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TANQUES_GALONAGEM WHERE TNOTA = 2 AND LITROS = 30 AND ABS(TOTAL - 173.7) < 0.001"),
            1);
  EXPECT_DOUBLE_EQ(Saldo(1), 0);
  EXPECT_DOUBLE_EQ(Saldo(2), 970);
  // Ethanol (tank 002): 34 litres against a batch of 30 are not costed, and reported.
  ASSERT_EQ(r.Pendentes.size(), 1u);
  EXPECT_EQ(r.Pendentes[0].Tanque, "002");
  EXPECT_DOUBLE_EQ(r.Pendentes[0].Litros, 34);
  // Only the shortfall, 34 - 30 = 4, while Litros holds the whole waiting amount.
  EXPECT_DOUBLE_EQ(r.Pendentes[0].SemLote, 4);
  // No partial draw: the batch stays whole until the tank's litres can all be covered.
  EXPECT_DOUBLE_EQ(Saldo(3), 30);

  // Again: nothing more for gasoline; once a batch arrives, ethanol is costed.
  EXPECT_EQ(fuel::CalcularGalonagem(Dm(), kDia, kDia).Custeadas, 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TANQUES_GALONAGEM"), 2);
  Lote(4, 703, "002", "2024-03-04", 10, 3.60);
  const fuel::TResultadoGalonagem depois = fuel::CalcularGalonagem(Dm(), kDia, kDia);
  EXPECT_EQ(depois.Custeadas, 1);
  EXPECT_TRUE(depois.Pendentes.empty());
  // Ethanol sells at 3,99: 30 x 3,99 = 119,70 from the old batch, then 4 x 3,99 = 15,96 from the
  // new one, leaving 10 - 4 = 6.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TANQUES_GALONAGEM WHERE TNOTA = 3 AND LITROS = 30 AND ABS(TOTAL - 119.7) < 0.001"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TANQUES_GALONAGEM WHERE TNOTA = 4 AND LITROS = 4 AND ABS(TOTAL - 15.96) < 0.001"),
            1);
  EXPECT_DOUBLE_EQ(Saldo(3), 0);
  EXPECT_DOUBLE_EQ(Saldo(4), 6);
}

TEST_F(GalonagemTest, ReportPerProductAndNote) {
  testing_ui::App();
  fuel::CalcularGalonagem(Dm(), kDia, kDia);
  // A free pour booked against the second batch: a sale of 0 has a margin of 0.
  Datado("INSERT INTO TANQUES_GALONAGEM (DATA, NRTANQUE, ID, DESCRICAO, LITROS, PRECO_UNITARIO, TOTAL, CUSTO, "
         "NUMERONF, TNOTA) VALUES (:D, '001', 1, 'GASOLINA COMUM', 2, 0, 0, 5.10, '701', 2)");
  const std::vector<fuel::TLinhaGalonagem> linhas = fuel::LerGalonagem(Dm(), kDia, kDia);
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_NEAR(linhas[0].Lucro, 79, 1e-9);
  // The margin is taken on the sale, not on the cost: 79 / 579 = 13,64 %, where 79 / 500 would
  // give 15,8 %.
  EXPECT_NEAR(linhas[0].LucroPercentual, 79 / 579.0 * 100, 1e-9);
  EXPECT_DOUBLE_EQ(linhas[0].QtdOriginal, 100);
  for (const fuel::TLinhaGalonagem& l : linhas) {
    if (l.Total == 0) {
      EXPECT_DOUBLE_EQ(l.LucroPercentual, 0);
    }
  }

  std::vector<std::string> abertos;
  const auto abrirAntes = core::TfrmFiltroRelatorio::AbrirArquivo;
  core::TfrmFiltroRelatorio::AbrirArquivo = [&abertos](const std::string& f) { abertos.push_back(f); };
  fuel::TfrmRelGalonagem tela(Dm());
  tela.show();
  tela.Data1->setDate(QDate(2024, 3, 5));
  tela.data2->setDate(QDate(2024, 3, 5));
  tela.btnExportarPDFClick();
  // Put back before the next ASSERT, which can leave the test early: the hook holds a reference to
  // the local abertos.
  core::TfrmFiltroRelatorio::AbrirArquivo = abrirAntes;
  ASSERT_EQ(abertos.size(), 1u);
  const std::string texto = testing_support::PdfText(abertos[0]);
  // The free pour loses 2 x 5,10 = 10,20. Product totals: 100 + 30 + 2 = 132 litres, cost 500 +
  // 153 + 10,20 = 663,20, sales 579 + 173,70 = 752,70, profit 89,50.
  for (const char* parte : {"Relatório de Galonagem por NF-e de 05/03/2024 até 05/03/2024", "Produto: GASOLINA COMUM",
                            "Número NF-e: 700", "Volume LT: 100,000", "Margem %", "13,64", "579,00", "79,00",
                            "Total por NF-e", "Número NF-e: 701", "Volume LT: 1.000,000", "Total por Produto",
                            "-10,20", "132,000", "663,20", "752,70", "89,50"})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
}

}  // namespace
