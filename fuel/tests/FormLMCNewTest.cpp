// The fuel-book screen: generation through its questions, the editor, and
// the printed book and terms read back from the PDF.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/GridDados.h"
#include "fuel/FormEditLMCNew.h"
#include "fuel/FormLMCNew.h"
#include "fuel/tests/PostoLMC.h"
#include "platform/report/PdfExport.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using fuel_test::Marco;

class FormLMCNewTest : public fuel_test::PostoLMCTest {
protected:
  void SetUp() override {
    PostoLMCTest::SetUp();
    testing_ui::App();
    tela_ = std::make_unique<fuel::TFormLMCNew>(Dm(), Lmc());
    tela_->EditMes->setValue(3);
    tela_->EditAno->setValue(2024);
    pdf_ = TempFolder() + "/lmc.pdf";
    tela_->Enviar = [this](report::TPreparedReport& r, const report::TOutputRequest&) { report::ExportPdf(r, pdf_); };
    tela_->show();
  }
  void TearDown() override {
    tela_.reset();
    PostoLMCTest::TearDown();
  }
  fuel::TFormLMCNew& Tela() { return *tela_; }
  std::string Impresso() { return testing_support::PdfText(pdf_); }
  static int Vezes(const std::string& texto, const std::string& trecho) {
    int n = 0;
    for (auto at = texto.find(trecho); at != std::string::npos; at = texto.find(trecho, at + 1)) ++n;
    return n;
  }

  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<fuel::TFormLMCNew> tela_;
  std::string pdf_;
};

TEST_F(FormLMCNewTest, IncluirProposesTheNextDayAndPageAndGeneratesEveryFuel) {
  Lmc().GerarPaginas(Marco(1), 1, 3, 2024);
  Tela().CarregarPaginas('P');
  std::vector<std::string> propostas;
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<QInputDialog>([&propostas](QInputDialog& d) {
    propostas.push_back(d.labelText().toStdString() + d.textValue().toStdString());
    return int(QDialog::Accepted);
  });
  mensagens_.Script({1});  // no preview
  Tela().btnIncluir->click();
  EXPECT_EQ(propostas, (std::vector<std::string>{"Data:02/03/2024", "Página:2"}));
  EXPECT_TRUE(mensagens_.Saw("Páginas Gerada Com Sucesso, Deseja Abrir na Tela Para Conferência?"));
  EXPECT_GT(Pagina(1, 2), 0);
  EXPECT_GT(Pagina(2, 2), 0);
  EXPECT_EQ(Lmc().SqlLMCNovo.RecordCount(), 4);

  // The same date and page again: refused, nothing changes.
  dialogos.On<QInputDialog>([](QInputDialog&) { return int(QDialog::Accepted); });
  Lmc().SqlLMCNovo.First();
  const long long antes = Contar("SELECT COUNT(*) FROM LMC");
  Tela().Excluir();  // answered "SIM" by default: the latest day goes
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC"), antes - 2);
  EXPECT_TRUE(mensagens_.Saw("Deseja Realmente Excluir as Páginas 2 dos Livros?"));
}

TEST_F(FormLMCNewTest, TheEditorShowsTheLossShareAndRecomputesOnLeaving) {
  Lmc().GerarPaginas(Marco(1), 1, 3, 2024);
  Lmc().GerarPaginas(Marco(2), 2, 3, 2024);
  Tela().CarregarPaginas('P');
  ASSERT_TRUE(Lmc().SqlLMCNovo.Locate("CODIGO_LMC", {Pagina(1, 2)}));
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<fuel::TFormEditLMCNew>([](fuel::TFormEditLMCNew& e) {
    e.show();
    ui::TDataSetModel* modelo = e.GridFechamento->Modelo();
    const int qtd = modelo->ColumnOfField("QTD");
    EXPECT_TRUE(modelo->setData(modelo->index(0, qtd), "4.198"));
    e.MostrarTotais();
    EXPECT_EQ(e.Campo("PERDASGANHOS")->text(), QString("-12,0000"));
    EXPECT_EQ(e.EditPercentual->text(), QString("-0,176"));  // 12 of a book stock of 6.810
    EXPECT_EQ(e.Campo("SOMAPERDAS")->text(), QString("-12,0000"));
    e.btnSair->click();
    return e.result();
  });
  Tela().btnEditar->click();
  EXPECT_EQ(dialogos.Count(), 1);
  EXPECT_DOUBLE_EQ(Tanque(1, 2, "001", "QTD"), 4198);
  EXPECT_DOUBLE_EQ(Tanque(1, 2, "001", "PERDAS"), -12);
  EXPECT_DOUBLE_EQ(Cabecalho(1, 2, "ESTOQUEFECHAMENTO"), 6798);
}

TEST_F(FormLMCNewTest, ThePrintedBookAndItsTerms) {
  for (int dia = 1; dia <= 3; ++dia) Lmc().GerarPaginas(Marco(dia), dia, 3, 2024);
  Tela().btnImpressao->click();
  ASSERT_EQ(Tela().cbxProduto->count(), 2);
  Tela().cbxProduto->setCurrentIndex(0);
  Tela().btnPesquisarImpressao->click();
  EXPECT_EQ(Tela().EditOrdem->text(), QString("32024"));
  EXPECT_EQ(Tela().EditPaginas->text(), QString("3"));
  EXPECT_EQ(Tela().EditCapacidade->text(), QString("25000"));

  mensagens_.Script({2});
  Tela().btnImprimirLivro->click();
  ASSERT_TRUE(mensagens_.Saw("Forma de Emissão"));
  const std::string livro = Impresso();
  EXPECT_EQ(Vezes(livro, "LIVRO DE MOVIMENTAÇÃO DE COMBUSTÍVEIS (LMC)"), 3) << livro;
  EXPECT_EQ(Vezes(livro, "(*) ATENÇÃO!"), 3);
  for (const char* esperado :
       {"POSTO MODELO LTDA", "1) Produto: 1-GASOLINA COMUM", "2) Data", "01/03/2024", "03/03/2024", "TQ. 001",
        "Nota Fiscal Nº: 1001 de 29/02/2024", "5.000,0000", "4.3) Total Recebido", "8.000,0000", "5.7) Vendas no dia",
        "690,0000", "6) Estoque Escritural (4.4 - 5.7)", "7.310,0000", "9.1) TOTAL", "3.519,00", "10.2) Valor Acumulado do mês",
        "7.089,00", "1.020,00"})
    EXPECT_NE(livro.find(esperado), std::string::npos) << esperado << "\n" << livro;
  EXPECT_EQ(livro.find("ETANOL"), std::string::npos) << "only the chosen fuel";
  // Page numbers: Folha Nº 1 to 3, one per printed page.
  for (int pagina = 1; pagina <= 3; ++pagina) {
    const std::string texto = testing_support::PdfText(pdf_, pagina);
    EXPECT_NE(texto.find("Folha Nº"), std::string::npos);
    EXPECT_NE(texto.find(rtl::DateToStr(Marco(pagina))), std::string::npos) << texto;
  }

  Tela().EditDistribuidor->setText("DISTRIBUIDORA SUL");
  Tela().chkContador->setChecked(false);
  mensagens_.Script({2});
  Tela().btnTermoAbertura->click();
  const std::string abertura = Impresso();
  for (const char* esperado :
       {"TERMO DE ABERTURA", "Nº de Ordem: 32024", "Data de abertura: 01/03/2024", "Contém este livro 3(três) folha(s)",
        "do nº. 1 ao nº. 3", "Nome: POSTO MODELO LTDA", "Inscrição Municipal: 4455", "Combustível: GASOLINA COMUM",
        "Distribuidora com a qual opera: DISTRIBUIDORA SUL", "Capacidade nominal de armazenamento: 25000",
        "cas do Termo de Abertura"})
    EXPECT_NE(abertura.find(esperado), std::string::npos) << esperado << "\n" << abertura;
  EXPECT_EQ(abertura.find("CRC"), std::string::npos);
  EXPECT_EQ(Conn().ExecScalar("SELECT DISTRIBUIDORA FROM LMC_TERMOS WHERE TERMO_LMC = 1 AND ID_PRODUTO = 1").AsString(),
            "DISTRIBUIDORA SUL");

  Sql("INSERT INTO CONTABILISTA (RAZAO, CRC) VALUES ('MARIA CONTADORA', 'PR-012345/O')");
  Tela().chkContador->setChecked(true);
  mensagens_.Script({2});
  Tela().btnTermoFechamento->click();
  const std::string encerramento = Impresso();
  for (const char* esperado : {"TERMO DE ENCERRAMENTO", "Data de Encerramento: 03/03/2024", "MARIA CONTADORA",
                               "CRC: PR-012345/O", "cas do Termo de Encerramento"})
    EXPECT_NE(encerramento.find(esperado), std::string::npos) << esperado << "\n" << encerramento;

  // (pdftotext writes the "fi" of "Específicas" as a ligature.)
  // A capacity that is not a number is refused and nothing is printed.
  std::filesystem::remove(pdf_);
  Tela().EditCapacidade->setText("vinte mil");
  Tela().btnTermoAbertura->click();
  EXPECT_TRUE(mensagens_.Saw("Capacidade do(s) Tanque(s) inválida: \"vinte mil\". Informe a capacidade em litros."));
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}

}  // namespace
