// The fuel-book screen: generation through its questions, the editor, and
// the printed book and terms read back from the PDF.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "cashier/screens/GradeEdicao.h"
#include "core/screens/base/GridDados.h"
#include "fuel/screens/FormEditLMCNew.h"
#include "fuel/screens/FormLMCNew.h"
#include "fuel/tests/PostoLMC.h"
#include "platform/report/PdfExport.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using fuel_test::Marco;

// Opens the fuel-book screen on March 2024 over the station's sample data. Whatever the screen
// prints lands in one PDF file, which Impresso reads back as text, so a test prints first and then
// looks at the result of that print.
class FormLMCNewTest : public fuel_test::PostoLMCTest {
protected:
  void SetUp() override {
    PostoLMCTest::SetUp();
    // Qt needs its application object before the first widget is built, so this comes ahead of the
    // screen.
    testing_ui::App();
    tela_ = std::make_unique<fuel::TFormLMCNew>(Dm(), Lmc());
    tela_->EditMes->setValue(3);
    tela_->EditAno->setValue(2024);
    pdf_ = TempFolder() + "/lmc.pdf";
    // Replaces the screen's output step: the requested output is ignored and the pages go to pdf_.
    // The path is read when printing, through the captured fixture, which therefore has to outlive
    // the screen.
    tela_->Enviar = [this](report::TPreparedReport& r, const report::TOutputRequest&) { report::ExportPdf(r, pdf_); };
    tela_->show();
  }
  void TearDown() override {
    // The screen was built on Dm() and Lmc(), so it goes before the base fixture takes its own
    // things down.
    tela_.reset();
    PostoLMCTest::TearDown();
  }
  fuel::TFormLMCNew& Tela() { return *tela_; }
  std::string Impresso() { return testing_support::PdfText(pdf_); }
  static int Vezes(const std::string& texto, const std::string& trecho) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping occurrences count as well:
    // "aa" is found twice in "aaa".
    for (auto at = texto.find(trecho); at != std::string::npos; at = texto.find(trecho, at + 1)) ++n;
    return n;
  }

  // Declared before the screen, so the recorder is still there if the screen is destroyed with the
  // fixture.
  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<fuel::TFormLMCNew> tela_;
  std::string pdf_;
};

TEST_F(FormLMCNewTest, IncluirProposesTheNextDayAndPageAndGeneratesEveryFuel) {
  // Page 1 on 1 March is what the proposals build on: the next day is 02/03/2024 and the next page
  // 2.
  Lmc().GerarPaginas(Marco(1), 1, 3, 2024);
  Tela().CarregarPaginas('P');
  std::vector<std::string> propostas;
  testing_ui::ModalAnswerer dialogos;
  // Notes each question with the value it proposes, then accepts that value untouched. The order
  // of the list is thus the order of the questions, date first.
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
  // Two fuels on two days make four pages in the list.
  EXPECT_EQ(Lmc().SqlLMCNovo.RecordCount(), 4);

  // The same date and page again: refused, nothing changes.
  dialogos.On<QInputDialog>([](QInputDialog&) { return int(QDialog::Accepted); });
  Lmc().SqlLMCNovo.First();
  const long long antes = Contar("SELECT COUNT(*) FROM LMC");
  Tela().Excluir();  // answered "SIM" by default: the latest day goes
  // Two rows go, page 2 of both fuels' books, which is the page number the question names.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC"), antes - 2);
  EXPECT_TRUE(mensagens_.Saw("Deseja Realmente Excluir as Páginas 2 dos Livros?"));
}

// A station without a fuel for the book is told no page was made, not that
// the pages were generated.
TEST_F(FormLMCNewTest, IncluirWithoutAFuelSaysNoPageWasMade) {
  Sql("UPDATE PRODUTOS SET INATIVO = 'S' WHERE TIPO = '2'");
  // Drops the fuels already read, so that the UPDATE is not hidden behind rows held in memory.
  Lmc().Produtos.Close();
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<QInputDialog>([](QInputDialog& d) {
    // There is no earlier page to continue from, so the date is typed in; any other question is
    // accepted as proposed.
    if (d.labelText() == QStringLiteral("Data:")) d.setTextValue(QStringLiteral("01/03/2024"));
    return int(QDialog::Accepted);
  });
  Tela().btnIncluir->click();
  // The whole list of messages is compared, so the success question appearing beside this one
  // would fail the test too.
  EXPECT_EQ(mensagens_.Texts(),
            std::vector<std::string>{"Nenhum combustível cadastrado para o LMC: nenhuma página foi gerada."});
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC"), 0);
}

// A fuel registered while the screen is open (the module read the fuels when
// it opened, before any) gets its page: the list is read again when pages are made.
TEST_F(FormLMCNewTest, AFuelRegisteredAfterTheModuleOpenedGetsItsPage) {
  Sql("UPDATE PRODUTOS SET INATIVO = 'S' WHERE TIPO = '2'");
  Lmc().RelerProdutos();
  // Without this precondition the test could pass on a list that already held a fuel.
  ASSERT_TRUE(Lmc().Produtos.IsEmpty());
  // TIPO '2' makes it a fuel, like the ones switched off above. INATIVO is left out of the INSERT,
  // and the product must still count as active.
  Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA) VALUES (9, '2', 'DIESEL S10', 6.00)");
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<QInputDialog>([](QInputDialog& d) {
    if (d.labelText() == QStringLiteral("Data:")) d.setTextValue(QStringLiteral("01/03/2024"));
    return int(QDialog::Accepted);
  });
  mensagens_.Script({1});  // no preview
  Tela().btnIncluir->click();
  EXPECT_TRUE(mensagens_.Saw("Páginas Gerada Com Sucesso, Deseja Abrir na Tela Para Conferência?"));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC WHERE PRODUTO = 9"), 1);
  // The module's own list has to know the new fuel as well, not just the LMC table.
  EXPECT_TRUE(Lmc().LocalizarProduto(9));
}

// "Editar" on a month without pages says there is nothing to edit and opens
// no editor.
TEST_F(FormLMCNewTest, EditarWithoutAPageSaysSo) {
  // No handler is registered; the answerer is here to count dialogs, and the count must stay at 0.
  testing_ui::ModalAnswerer dialogos;
  Tela().CarregarPaginas('P');
  ASSERT_TRUE(Lmc().SqlLMCNovo.IsEmpty());
  Tela().btnEditar->click();
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>{
                                    "Nenhuma página do LMC na lista para editar. Gere as páginas do dia com "
                                    "\"Incluir\"."});
  EXPECT_EQ(dialogos.Count(), 0);
}

// The buttons over the pages, the list and the buttons under it keep a
// margin from the frame's edge; only the title bar runs edge to edge.
TEST_F(FormLMCNewTest, TheBodyKeepsAMarginFromTheFrame) {
  // Lets the pending layout work run first; before it the widgets' positions are not final.
  QCoreApplication::processEvents();
  fuel::TFormLMCNew& tela = Tela();
  for (QWidget* peca : std::initializer_list<QWidget*>{tela.btnGeracao, tela.btnFechar, tela.GridPaginas,
                                                       tela.btnIncluir}) {
    // Positions are mapped to the screen's own coordinates, since the pieces may sit inside nested
    // containers. QRect::right() is the last pixel inside, so the free room is width - 1 - right:
    // in a width of 1000, a right edge at 991 leaves 8.
    const QRect r(peca->mapTo(&tela, QPoint(0, 0)), peca->size());
    EXPECT_GE(r.left(), 8) << peca->objectName().toStdString();
    EXPECT_GE(tela.width() - 1 - r.right(), 8) << peca->objectName().toStdString();
    EXPECT_GE(tela.height() - 1 - r.bottom(), 8) << peca->objectName().toStdString();
  }
  // An upper bound as well: two nested layouts each adding a margin would satisfy the checks above
  // and push the list further in.
  EXPECT_LE(tela.GridPaginas->mapTo(&tela, QPoint(0, 0)).x(), 24) << "one margin, not two";
}

TEST_F(FormLMCNewTest, TheEditorShowsTheLossShareAndRecomputesOnLeaving) {
  Lmc().GerarPaginas(Marco(1), 1, 3, 2024);
  Lmc().GerarPaginas(Marco(2), 2, 3, 2024);
  Tela().CarregarPaginas('P');
  // "Editar" works on the list's current row, so the gasoline page of day 2 is made current first.
  ASSERT_TRUE(Lmc().SqlLMCNovo.Locate("CODIGO_LMC", {Pagina(1, 2)}));
  testing_ui::ModalAnswerer dialogos;
  // Runs in place of a user while the editor is open; the result it returns is the one the button
  // left.
  dialogos.On<fuel::TFormEditLMCNew>([](fuel::TFormEditLMCNew& e) {
    e.show();
    QApplication::processEvents();
    testing_ui::EsperaDentroDaMoldura(e, {e.GridFechamento, e.EditObservacao, e.btnSalvar, e.btnSair});
    ui::TDataSetModel* modelo = e.GridFechamento->Modelo();
    const int qtd = modelo->ColumnOfField("QTD");
    // The dot is a thousands separator: 4198 litres. The book gives this tank 4210, so the typed
    // closing means a loss of 12, which the editor has to work out itself.
    EXPECT_TRUE(modelo->setData(modelo->index(0, qtd), "4.198"));
    e.MostrarTotais();
    EXPECT_EQ(e.Campo("PERDASGANHOS")->text(), QString("-12,0000"));
    // -12 / 6810 x 100 = -0.176. The share is taken over the book stock of both tanks, not of the
    // edited one.
    EXPECT_EQ(e.EditPercentual->text(), QString("-0,176"));  // 12 of a book stock of 6.810
    EXPECT_EQ(e.Campo("SOMAPERDAS")->text(), QString("-12,0000"));
    e.btnSair->click();
    return e.result();
  });
  Tela().btnEditar->click();
  EXPECT_EQ(dialogos.Count(), 1);
  // Checked once more after the editor has closed: the page keeps the edited closing and its loss.
  // The head's 6798 is 4198 plus the other tank's 2600.
  EXPECT_DOUBLE_EQ(Tanque(1, 2, "001", "QTD"), 4198);
  EXPECT_DOUBLE_EQ(Tanque(1, 2, "001", "PERDAS"), -12);
  EXPECT_DOUBLE_EQ(Cabecalho(1, 2, "ESTOQUEFECHAMENTO"), 6798);
}

// A page of the book's largest figures (9.999.999,9999 litres, a loss as
// large, which the month's losses and result sum up, their value in money) is shown whole by every box and every cell of
// the editor, read from what the widgets show, at the menu's size on the
// README's smallest screen (1280 × 800) and on a larger one.
TEST_F(FormLMCNewTest, TheEditorShowsEveryFigureWholeUpToTheBooksLargest) {
  Lmc().GerarPaginas(Marco(1), 1, 3, 2024);
  const std::string pagina = std::to_string(Pagina(1, 1));
  // Leaving the editor computes the page again: the figures go in before each showing.
  const auto maiores = [&] {
    // Written straight into the tables, past the calculation. The figures do not balance with each
    // other; what counts here is the room each one needs.
    Sql("UPDATE LMC SET ESTOQUEABERTURA = 9999999.9999, TOTALRECEBIDO = 9999999.9999, VOLUMEDISPONIVEL = 9999999.9999, "
        "VENDASNODIA = 9999999.9999, ESTOQUEESCRITURAL = 9999999.9999, ESTOQUEFECHAMENTO = 9999999.9999, "
        "PERDASGANHOS = -9999999.9999, LITROSACUMULADO = 9999999.9999, VENDASVALOR = 59999999.99, "
        "VALORACUMULADO = 59999999.99 "
        "WHERE CODIGO_LMC = " + pagina);
    Sql("UPDATE LMC_ABERTURA SET QTD = 9999999.9999 WHERE CODIGO_LMC = " + pagina);
    Sql("UPDATE LMC_FECHAMENTO SET QTD = 9999999.9999, PERDAS = -9999999.9999 WHERE CODIGO_LMC = " + pagina);
    Sql("UPDATE LMC_COMPRA SET VOLUME = 9999999.9999 WHERE CODIGO_LMC = " + pagina);
    Sql("UPDATE LMC_VENDA SET FECHAMENTO = 9999999.999, ABERTURA = 9999999.999, AFERICOES = 9999.999, "
        "VENDABICO = 9999999.9999 WHERE CODIGO_LMC = " + pagina);
  };
  // The page is filled, opened and measured once per size, since leaving the editor overwrites the
  // large figures.
  for (const QSize& tamanho : {QSize(1280, 800), QSize(1920, 1080)}) {
    // Puts the size into the message of a failure inside this pass.
    SCOPED_TRACE(std::to_string(tamanho.width()) + " x " + std::to_string(tamanho.height()));
    maiores();
    // The editor takes its size from these two values, so they are set before it opens; the size
    // check inside the handler depends on them.
    Dm().vLoginWidth = tamanho.width();
    Dm().vLoginHeight = tamanho.height();
    // Loaded after the UPDATEs, so the list holds the large figures.
    Tela().CarregarPaginas('P');
    ASSERT_TRUE(Lmc().SqlLMCNovo.Locate("CODIGO_LMC", {Pagina(1, 1)}));
    testing_ui::ModalAnswerer dialogos;
    dialogos.On<fuel::TFormEditLMCNew>([tamanho](fuel::TFormEditLMCNew& e) {
      e.show();
      QApplication::processEvents();
      // The figures take no room the screen does not have: the editor keeps the menu's size.
      EXPECT_EQ(e.size(), tamanho);
      int caixas = 0;
      for (QLineEdit* caixa : e.findChildren<QLineEdit*>()) {
        // Hidden and empty boxes have nothing to cut off. They are left out of the count too,
        // which the minimum of 14 below relies on.
        if (!caixa->isVisible() || caixa->text().isEmpty()) continue;
        ++caixas;
        // Compares what can be seen in the box with its full text; a figure cut at the edge makes
        // the two differ.
        EXPECT_EQ(testing_ui::TextoVisivel(*caixa).toStdString(), caixa->text().toStdString())
            << caixa->objectName().toStdString();
      }
      // Without this floor, a screen whose boxes were all hidden or empty would pass the loop
      // without one comparison.
      EXPECT_GE(caixas, 14) << "every figure of the head is shown";
      for (cashier::TGradeEdicao* grade : {e.GridAbertura, e.GridCompras, e.GridFechamento, e.GridVendas}) {
        const QAbstractItemModel* modelo = grade->model();
        EXPECT_GT(modelo->rowCount(), 0) << grade->objectName().toStdString();
        // The empty grid has already been reported as a failure; this only avoids reading a row
        // that does not exist.
        if (modelo->rowCount() == 0) continue;
        for (int c = 0; c < modelo->columnCount(); ++c) {
          if (grade->isColumnHidden(c)) continue;
          const QModelIndex celula = modelo->index(0, c);
          EXPECT_EQ(testing_ui::TextoVisivel(*grade, celula).toStdString(), celula.data().toString().toStdString())
              << grade->objectName().toStdString() << " / " << modelo->headerData(c, Qt::Horizontal).toString().toStdString();
        }
      }
      e.btnSair->click();
      return e.result();
    });
    Tela().btnEditar->click();
    // The answerer is created anew for each size, so the count is 1 in both passes.
    EXPECT_EQ(dialogos.Count(), 1);
  }
}

TEST_F(FormLMCNewTest, ThePrintedBookAndItsTerms) {
  for (int dia = 1; dia <= 3; ++dia) Lmc().GerarPaginas(Marco(dia), dia, 3, 2024);
  Tela().btnImpressao->click();
  ASSERT_EQ(Tela().cbxProduto->count(), 2);
  Tela().cbxProduto->setCurrentIndex(0);
  Tela().btnPesquisarImpressao->click();
  // With no term stored yet, the order number is the month followed by the year: 3 and 2024.
  EXPECT_EQ(Tela().EditOrdem->text(), QString("32024"));
  EXPECT_EQ(Tela().EditPaginas->text(), QString("3"));
  EXPECT_EQ(Tela().EditCapacidade->text(), QString("25000"));

  // The answer is scripted ahead because the click asks its question and prints before it returns.
  mensagens_.Script({2});
  Tela().btnImprimirLivro->click();
  ASSERT_TRUE(mensagens_.Saw("Forma de Emissão"));
  const std::string livro = Impresso();
  // One page per generated day, each with its own title and its own warning note.
  EXPECT_EQ(Vezes(livro, "LIVRO DE MOVIMENTAÇÃO DE COMBUSTÍVEIS (LMC)"), 3) << livro;
  EXPECT_EQ(Vezes(livro, "(*) ATENÇÃO!"), 3);
  // The figures tie together: 8000 - 690 sold = 7310 in the book. At 5.10 a litre the three days'
  // 690, 500 and 200 litres are worth 3519, 2550 and 1020, and the month adds up to 7089.
  for (const char* esperado :
       {"POSTO MODELO LTDA", "1) Produto: 1-GASOLINA COMUM", "2) Data", "01/03/2024", "03/03/2024", "TQ. 001",
        "Nota Fiscal Nº: 1001 de 29/02/2024", "5.000,0000", "4.3) Total Recebido", "8.000,0000", "5.7) Vendas no dia",
        "690,0000", "6) Estoque Escritural (4.4 - 5.7)", "7.310,0000", "9.1) TOTAL", "3.519,00", "10.2) Valor Acumulado do mês",
        "7.089,00", "1.020,00"})
    EXPECT_NE(livro.find(esperado), std::string::npos) << esperado << "\n" << livro;
  EXPECT_EQ(livro.find("ETANOL"), std::string::npos) << "only the chosen fuel";
  EXPECT_NE(livro.find("RUA A, 100 - CENTRO - CURITIBA/PR - 80000-000"), std::string::npos) << livro;
  // Page numbers: Folha Nº 1 to 3, one per printed page.
  for (int pagina = 1; pagina <= 3; ++pagina) {
    // Reads a single page of the PDF, so each date has to stand on its own page and in order.
    const std::string texto = testing_support::PdfText(pdf_, pagina);
    EXPECT_NE(texto.find("Folha Nº"), std::string::npos);
    EXPECT_NE(texto.find(rtl::DateToStr(Marco(pagina))), std::string::npos) << texto;
  }

  // The distributor is filled in on the screen and the accountant switched off; the term must show
  // the first and carry no CRC.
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
  // Printing the opening term also stores it, here as TERMO_LMC 1 of product 1, with the
  // distributor from the screen.
  EXPECT_EQ(Conn().ExecScalar("SELECT DISTRIBUIDORA FROM LMC_TERMOS WHERE TERMO_LMC = 1 AND ID_PRODUTO = 1").AsString(),
            "DISTRIBUIDORA SUL");

  // The accountant is registered only now, so the closing term must read the record at printing
  // time.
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
  // The earlier PDF has been deleted by now, so its absence at the end shows that nothing was sent
  // to print.
  Tela().EditCapacidade->setText("vinte mil");
  Tela().btnTermoAbertura->click();
  EXPECT_TRUE(mensagens_.Saw("Capacidade do(s) Tanque(s) inválida: \"vinte mil\". Informe a capacidade em litros."));
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(FormLMCNewTest, APageWithANegativeBookStockSaysSoOnTheListAndInTheEditor) {
  // Without note 1001's 4.000 litres into tank 003 ETANOL sells 300 litres it does not have.
  Sql("DELETE FROM TNOTATANQUE WHERE NRTANQUE = '003'");
  Lmc().GerarPaginas(Marco(1), 1, 3, 2024);
  Tela().CarregarPaginas('P');
  EXPECT_TRUE(Tela().LabelAviso->isVisible());
  // With no receipt the book stock is 0 - 300 = -300. The warning names the fuel by number and
  // description, its day and the litres.
  EXPECT_EQ(Tela().LabelAviso->text().toStdString(), "Estoque escritural negativo: 2-ETANOL em 01/03/2024 (-300,0000 L)");

  testing_ui::ModalAnswerer dialogos;
  std::vector<bool> avisos;
  dialogos.On<fuel::TFormEditLMCNew>([&avisos](fuel::TFormEditLMCNew& e) {
    // A child of a window that is not shown reports itself as not visible, so the editor is shown
    // before the label is asked.
    e.show();
    avisos.push_back(e.LabelEscrituralNegativo->isVisible());
    e.btnSair->click();
    return e.result();
  });
  // Ethanol first and gasoline second: the warning must appear for the negative page and be absent
  // on the other one of the same day.
  for (int produto : {2, 1}) {
    ASSERT_TRUE(Lmc().SqlLMCNovo.Locate("CODIGO_LMC", {Pagina(produto, 1)}));
    Tela().Editar();
  }
  EXPECT_EQ(avisos, (std::vector<bool>{true, false}));

  // The day's receipt typed in: the list no longer warns.
  Sql("INSERT INTO TNOTATANQUE (TNOTA, NRTANQUE, QTD, SALDO) VALUES (1, '003', 4000, 4000)");
  // The day's pages are removed and generated again with the receipt in place, which brings
  // ethanol to 4000 - 300 = 3700.
  Lmc().ExcluirPaginas(Marco(1));
  Lmc().GerarPaginas(Marco(1), 1, 3, 2024);
  Tela().CarregarPaginas('P');
  EXPECT_FALSE(Tela().LabelAviso->isVisible());
}

TEST_F(FormLMCNewTest, TheEditorRedrawsThePageAfterEveryEditAndAddsRowsFromItsGrids) {
  Lmc().GerarPaginas(Marco(1), 1, 3, 2024);
  Lmc().GerarPaginas(Marco(2), 2, 3, 2024);
  Tela().CarregarPaginas('P');
  ASSERT_TRUE(Lmc().SqlLMCNovo.Locate("CODIGO_LMC", {Pagina(1, 2)}));
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<fuel::TFormEditLMCNew>([this](fuel::TFormEditLMCNew& e) {
    e.show();
    // Tank 001 opened 100 litres higher: 7.410 available, 6.910 in the book,
    // and the tank's closing follows, with no "Recalcular".
    cashier::TModeloEdicao* abertura = e.GridAbertura->ModeloEdicao();
    // Moves the data set to tank 001, because CurrentRow below follows its cursor; the edit would
    // otherwise land on another tank.
    EXPECT_TRUE(Lmc().LMC_ABERTURA.Locate("NRTANQUE", {"001"}));
    EXPECT_TRUE(abertura->setData(abertura->index(abertura->CurrentRow(), abertura->ColumnOfField("QTD")), "4610"));
    // Gives a recalculation queued by the edit its chance to run. Nothing here asks for the totals
    // explicitly, so the boxes must follow by themselves.
    QCoreApplication::processEvents();
    EXPECT_EQ(e.Campo("ESTOQUEABERTURA")->text(), QString("7.410,0000"));
    EXPECT_EQ(e.Campo("VOLUMEDISPONIVEL")->text(), QString("7.410,0000"));
    EXPECT_EQ(e.Campo("ESTOQUEESCRITURAL")->text(), QString("6.910,0000"));
    EXPECT_EQ(e.Campo("ESTOQUEFECHAMENTO")->text(), QString("6.910,0000"));
    EXPECT_TRUE(Lmc().LMC_FECHAMENTO.Locate("NRTANQUE", {"001"}));
    // 4610 less the 300 litres this tank sells that day.
    EXPECT_DOUBLE_EQ(Lmc().LMC_FECHAMENTO.FieldByName("QTD").AsFloat(), 4310);

    // A receipt added on its grid: Insert, then its four columns.
    cashier::TGradeEdicao* compras = e.GridCompras;
    compras->setFocus();
    QTest::keyClick(compras, Qt::Key_Insert);
    cashier::TModeloEdicao* m = compras->ModeloEdicao();
    const int linha = m->LinhaNova();
    // The new row is number 0 because day 2 has no receipts yet.
    EXPECT_EQ(linha, 0);
    for (const auto& [campo, texto] : std::vector<std::pair<const char*, const char*>>{
             {"NOTA", "2001"}, {"DATA", "02/03/2024"}, {"NRTANQUE", "1"}, {"VOLUME", "500"}})
      EXPECT_TRUE(m->setData(m->index(linha, m->ColumnOfField(campo)), texto));
    QTest::keyClick(compras, Qt::Key_Down);  // leaving the row saves it
    QCoreApplication::processEvents();
    // -1 means that no row is waiting any more: the receipt was saved, not kept back by a refusal.
    EXPECT_EQ(m->LinhaNova(), -1);
    EXPECT_EQ(e.Campo("TOTALRECEBIDO")->text(), QString("500,0000"));
    // 6910 + 500 received.
    EXPECT_EQ(e.Campo("ESTOQUEESCRITURAL")->text(), QString("7.410,0000"));
    e.btnSair->click();
    return e.result();
  });
  Tela().btnEditar->click();
  EXPECT_EQ(dialogos.Count(), 1);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(mensagens_.Texts().empty()) << mensagens_.Texts().front();
  // The tank was typed as "1" and must be stored as "001".
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC_COMPRA WHERE NRTANQUE = '001' AND NOTA = '2001' AND CODIGO_LMC = " +
                   std::to_string(Pagina(1, 2))),
            1);
  EXPECT_DOUBLE_EQ(Cabecalho(1, 2, "ESTOQUEESCRITURAL"), 7410);
}

// "Pesquisar" refreshes the capacity and the page count and keeps what the
// user typed for the terms, before the first search or after it; a field
// nobody typed into shows the stored term.
TEST_F(FormLMCNewTest, SearchingKeepsWhatWasTypedForTheTerms) {
  for (int dia = 1; dia <= 2; ++dia) Lmc().GerarPaginas(Marco(dia), dia, 3, 2024);
  // A stored closing term whose page count and capacity, both 1, are out of date on purpose of the
  // checks below: the search must replace these two and take the remaining fields from here.
  Sql("INSERT INTO LMC_TERMOS (TERMO_LMC, NORDEM, PRODUTO, ID_PRODUTO, FOLHAS, CAPACIDADE_NOMINAL, DISTRIBUIDORA, "
      "REPRESENTANTE_LEGAL, MES, ANO, ID_CONTRIBUINTE) VALUES (2, 777, 'GASOLINA COMUM', 1, 1, '1', 'DIST NORTE', "
      "'JOAO GERENTE', 3, 2024, 1)");
  Tela().btnImpressao->click();
  Tela().cbxProduto->setCurrentIndex(Tela().cbxProduto->findText("GASOLINA COMUM"));
  // Real key strokes instead of setText: QLineEdit emits textEdited for the user's typing, not for
  // text set by the program.
  QTest::keyClicks(Tela().EditResponsavel, "ANA DONA");
  QTest::mouseClick(Tela().btnPesquisarImpressao, Qt::LeftButton);
  EXPECT_EQ(Tela().EditResponsavel->text(), QString("ANA DONA"));
  EXPECT_EQ(Tela().EditDistribuidor->text(), QString("DIST NORTE"));
  EXPECT_EQ(Tela().EditOrdem->text(), QString("777"));
  // The count and the capacity are worked out afresh, 2 pages and 25000 litres, against the stored
  // 1 and 1.
  EXPECT_EQ(Tela().EditPaginas->text(), QString("2"));
  EXPECT_EQ(Tela().EditCapacidade->text(), QString("25000"));

  // Selecting first makes the typing replace the stored name. The order number below is not
  // selected, so "1" is appended and 777 becomes 7771.
  Tela().EditDistribuidor->selectAll();
  QTest::keyClicks(Tela().EditDistribuidor, "DISTRIBUIDORA SUL");
  QTest::keyClicks(Tela().EditOrdem, "1");
  // Typed values must survive a search for the same fuel and a change to another one, which has no
  // stored term.
  for (const char* combustivel : {"GASOLINA COMUM", "ETANOL"}) {
    Tela().cbxProduto->setCurrentIndex(Tela().cbxProduto->findText(combustivel));
    QTest::mouseClick(Tela().btnPesquisarImpressao, Qt::LeftButton);
    EXPECT_EQ(Tela().EditDistribuidor->text(), QString("DISTRIBUIDORA SUL")) << combustivel;
    EXPECT_EQ(Tela().EditResponsavel->text(), QString("ANA DONA")) << combustivel;
    EXPECT_EQ(Tela().EditOrdem->text(), QString("7771")) << combustivel;
  }
  EXPECT_EQ(Tela().EditCapacidade->text(), QString("10000")) << "the ethanol's tank";

  mensagens_.Script({2});
  QTest::mouseClick(Tela().btnTermoAbertura, Qt::LeftButton);
  const std::string abertura = Impresso();
  for (const char* esperado : {"Combustível: ETANOL", "Distribuidora com a qual opera: DISTRIBUIDORA SUL", "Nº de Ordem: 7771"})
    EXPECT_NE(abertura.find(esperado), std::string::npos) << esperado << "\n" << abertura;
  // The typed name is stored under ethanol, the fuel chosen last, not under the gasoline it was
  // first typed for.
  EXPECT_EQ(Conn().ExecScalar("SELECT REPRESENTANTE_LEGAL FROM LMC_TERMOS WHERE TERMO_LMC = 1 AND ID_PRODUTO = 2").AsString(),
            "ANA DONA");
}

TEST_F(FormLMCNewTest, ImprimirLivroPrintsTheChosenFuelWhateverWasLoadedLast) {
  for (int dia = 1; dia <= 2; ++dia) Lmc().GerarPaginas(Marco(dia), dia, 3, 2024);
  Tela().btnImpressao->click();
  Tela().cbxProduto->setCurrentIndex(Tela().cbxProduto->findText("GASOLINA COMUM"));
  Tela().btnPesquisarImpressao->click();
  // A day's pages shown after a generation (every fuel's) are in the list now.
  Tela().ImprimirPaginasData(Marco(2));
  mensagens_.Script({2});
  Tela().btnImprimirLivro->click();
  const std::string livro = Impresso();
  // Two pages is also what the list loaded last would give, two fuels on one day, so the count
  // proves little alone; the absence of ETANOL tells the cases apart.
  EXPECT_EQ(Vezes(livro, "LIVRO DE MOVIMENTAÇÃO DE COMBUSTÍVEIS (LMC)"), 2) << livro;
  EXPECT_NE(livro.find("1-GASOLINA COMUM"), std::string::npos);
  EXPECT_EQ(livro.find("ETANOL"), std::string::npos) << livro;
  EXPECT_NE(livro.find("9) Fechamento Físico"), std::string::npos) << livro;
}

// A company without CEP or district prints its address without dangling dashes.
TEST_F(FormLMCNewTest, TheAddressLeavesOutWhatTheCompanyHasNot) {
  // One field is NULL and the other an empty text; both have to count as missing.
  Sql("UPDATE CONTRIBUINTE SET CEP = NULL, BAIRRO = ''");
  Lmc().GerarPaginas(Marco(1), 1, 3, 2024);
  Tela().btnImpressao->click();
  Tela().cbxProduto->setCurrentIndex(Tela().cbxProduto->findText("GASOLINA COMUM"));
  Tela().btnPesquisarImpressao->click();
  mensagens_.Script({2});
  Tela().btnImprimirLivro->click();
  const std::string livro = Impresso();
  // The line break is part of the expected text: the address must end right after the state, with
  // no separator behind it.
  EXPECT_NE(livro.find("RUA A, 100 - CURITIBA/PR\n"), std::string::npos) << livro;
  EXPECT_EQ(livro.find(" - \n"), std::string::npos) << livro;
  // Two separators with nothing between them would show a part that was left empty instead of left
  // out.
  EXPECT_EQ(livro.find("-  -"), std::string::npos) << livro;
}

}  // namespace
