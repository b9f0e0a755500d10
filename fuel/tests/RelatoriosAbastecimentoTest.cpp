// The fuelling reports of the seeded station day read back from their PDFs:
// calibrations only, fuel sales per product and day without calibrations
// (one fuel or all), and every fuelling with its attendant, printed only
// after "Visualizar" loaded it.

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>

#include "cashier/tests/DiaCaixa.h"
#include "fuel/screens/FormRelListaAbast.h"
#include "fuel/screens/FrmRelVendasCombDia.h"
#include "fuel/screens/frmRelAfericao.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

// Each test shows a real screen over the seeded database, exports through Pdf and checks the text
// extracted from the resulting file. Exports are observed through the static hook AbrirArquivo:
// SetUp swaps in a lambda that records each file name in abertos_, and TearDown restores the
// previous hook. A count that has not grown after an export means that no file was opened, which
// is how a refusal shows.
class RelatoriosAbastecimentoTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    testing_ui::App();
    // Makes both litre columns agree, so the expected totals hold whichever of them a report sums.
    Sql("UPDATE BICOSABASTHIST SET TOTAL_LITROS_AJUSTADO = TOTAL_LITROS");
    Sql("UPDATE BICOS SET NOME = 'GASOLINA BICO 1' WHERE NRBICO = 1");
    abrirAntes_ = core::TfrmFiltroRelatorio::AbrirArquivo;
    core::TfrmFiltroRelatorio::AbrirArquivo = [this](const std::string& f) { abertos_.push_back(f); };
  }
  void TearDown() override {
    // The lambda captures this fixture, so leaving it in the static hook would let a later export
    // write into a destroyed object.
    core::TfrmFiltroRelatorio::AbrirArquivo = abrirAntes_;
    DiaCaixaTest::TearDown();
  }
  template <class TTela>
  std::string Pdf(TTela& tela) {
    tela.Data1->setDate(QDate(2024, 3, 5));
    tela.data2->setDate(QDate(2024, 3, 5));
    // Compared by count because a test may export twice; otherwise a refused second export would
    // return the first file's text.
    const std::size_t antes = abertos_.size();
    tela.btnExportarPDFClick();
    if (abertos_.size() == antes) return {};
    return testing_support::PdfText(abertos_.back());
  }
  static void Contem(const std::string& texto, std::initializer_list<const char*> partes) {
    for (const char* p : partes) EXPECT_NE(texto.find(p), std::string::npos) << p << "\n" << texto;
  }

  std::vector<std::string> abertos_;
  std::function<void(const std::string&)> abrirAntes_;
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(RelatoriosAbastecimentoTest, CalibrationsOnly) {
  fuel::TfrmRelAfericao tela(Dm());
  tela.show();
  const std::string texto = Pdf(tela);
  // The calibration is 5 litres x 5,79 = 28,95.
  Contem(texto, {"Relatório de Aferições de 05/03/2024 até 05/03/2024", "Data: 05/03/2024", "R$ Unitário", "001",
                 "GASOLINA BICO 1", "5,000", "28,95", "Total por Dia"});
  EXPECT_EQ(texto.find("115,80"), std::string::npos);  // a sale
}

// Amounts: 130 x 5,79 = 752,70 and 34 x 3,99 = 135,66, together 888,36.
TEST_F(RelatoriosAbastecimentoTest, FuelSalesPerDayWithoutCalibrations) {
  fuel::TFrmRelVendasCombDia tela(Dm());
  tela.show();
  // Gasoline 20 + 10 + 100 litres (nozzles 1 and 3; the 5-litre calibration left out), ethanol 30 + 4.
  Contem(Pdf(tela), {"RELATORIO DE VENDAS DE COMBUSTIVEIS POR DIA", "PERIODO: 05/03/2024 A 05/03/2024",
                     "GASOLINA COMUM - 1", "130,000", "752,70", "ETANOL - 2", "34,000", "135,66", "TOTAIS",
                     "TOTAL GERAL", "164,000", "888,36"});
  // Stands in for the product picker, so the search click gets fuel 2 without user input.
  tela.EscolherCombustivel = [] { return std::optional<cashier::TPessoaEscolhida>({{2, "ETANOL"}}); };
  tela.imgPesquisaClick();
  EXPECT_EQ(tela.EditProduto->text().toStdString(), "ETANOL");
  const std::string etanol = Pdf(tela);
  EXPECT_EQ(etanol.find("GASOLINA"), std::string::npos) << etanol;
  Contem(etanol, {"ETANOL - 2", "34,000"});
  tela.imgLimparClick();
  EXPECT_TRUE(tela.EditCodProduto->text().isEmpty());
}

TEST_F(RelatoriosAbastecimentoTest, FuellingListAfterVisualizar) {
  fuel::TFormRelListaAbast tela(Dm());
  tela.show();
  EXPECT_TRUE(Pdf(tela).empty());  // nothing loaded yet: refused
  EXPECT_TRUE(mensagens_.Saw("Não existe informação para este relatório"));
  // Must exist before the click, since a modal preview holds the click until it is closed.
  testing_ui::ModalAnswerer modais;
  modais.On<QDialog>([](QDialog& d) {  // the preview
    d.reject();
    return d.result();
  });
  tela.btnVisualizarClick();
  EXPECT_EQ(modais.Count(), 1);
  const std::string texto = Pdf(tela);
  // Calibrations count here: 130 + 34 + 5 = 169 litres, and 888,36 + 28,95 = 917,31.
  Contem(texto, {"Lista de Abastecimentos de 05/03/2024 até 05/03/2024", "Bico: 001", "Data: 05/03/2024 10:00:00",
                 "Vl. Unitário: 5,79", "Vendedor: ANA", "Vendedor: BETO", "EI: 1.000,000", "EF: 1.020,000",
                 "Total de Litros: 169,000", "Total em R$: 917,31"});
  // Six fuellings; the one of an unknown card has no seller.
  const auto vezes = [&texto](const std::string& parte) {
    int n = 0;
    for (std::size_t at = texto.find(parte); at != std::string::npos; at = texto.find(parte, at + 1)) ++n;
    return n;
  };
  // The label is printed even without a name: 3 ANA + 2 BETO + 1 blank.
  EXPECT_EQ(vezes("Vendedor:"), 6);
  EXPECT_EQ(vezes("Vendedor: ANA"), 3);
  EXPECT_EQ(vezes("Vendedor: BETO"), 2);
}

}  // namespace
