// The report-filter base through a small sales report built on it: the
// outputs, the refusal of an empty result, and the PDF read back with
// poppler's pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <minizip/unzip.h>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "core/Exec.h"
#include "core/screens/base/frmFiltroRelatorio.h"
#include "core/tests/DataModuleFixture.h"
#include "tests/ui/ScreenTest.h"
#include "platform/report/screens/PreviewDialog.h"
#include "platform/ui/DataSetModel.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A report as the management reports are built on the base.
class TFrmRelVendasTeste : public core::TfrmFiltroRelatorio {
public:
  // Fills the filter panel that the base provides and then lays out the report bands. The
  // rectangles give left, top, width and height: products take 120 from the left and values the
  // next 40, in every band, so that titles, amounts and totals stand in the same columns.
  explicit TFrmRelVendasTeste(core::Tdm& dm) : TfrmFiltroRelatorio(dm) {
    setWindowTitle(QStringLiteral("Relatório de Vendas"));
    auto* filtro = new QFormLayout(pFiltro);
    EditGrupo = new QLineEdit(pFiltro);
    filtro->addRow(QStringLiteral("Grupo"), EditGrupo);
    btnExcel = new QPushButton(QStringLiteral("Exportar Excel"), pFiltro);
    btnGrafico = new QPushButton(QStringLiteral("Gráfico"), pFiltro);
    btnGrafico->setObjectName("btnGrafico");
    filtro->addRow(btnExcel, btnGrafico);
    // The Excel button belongs to this report, so it has to be connected here; it goes through the
    // same Imprimir of the base.
    connect(btnExcel, &QPushButton::clicked, this, [this] { Imprimir("Excel"); });

    ppReport1.PageHeader.Height = 6;
    ppReport1.PageHeader.AddText({0, 0, 120, 6}, "Produto").Font.Bold = true;
    ppReport1.PageHeader.AddText({120, 0, 40, 6}, "Valor").Font.Bold = true;
    report::TGroup& grupo = SecaoDados().AddGroup("GRUPO");
    grupo.Header.Height = 6;
    grupo.Header.AddExpression({0, 0, 120, 6}, "'Grupo: ' + GRUPO");
    SecaoDados().Detail.Height = 5;
    SecaoDados().Detail.AddField({0, 0, 120, 5}, "PRODUTO");
    SecaoDados().Detail.AddField({120, 0, 40, 5}, "VALOR", "###,###,##0.00").HAlign = report::THAlign::Right;
    grupo.Footer.Height = 6;
    grupo.Footer.AddExpression({0, 0, 120, 6}, "'Total do Grupo ' + GRUPO");
    // The same Sum(VALOR) stands in the group footer and in the summary, and the band decides what
    // it covers: 1000.00 + 234.50 gives 1.234,50 for COMBUSTIVEIS, 3.50 + 7.00 gives 10,50 for
    // LOJA, and the summary adds all four rows to 1.245,00.
    grupo.Footer.AddExpression({120, 0, 40, 6}, "Sum(VALOR)", "###,###,##0.00").HAlign = report::THAlign::Right;
    ppReport1.Summary.Height = 6;
    ppReport1.Summary.AddText({0, 0, 120, 6}, "Total Geral");
    ppReport1.Summary.AddExpression({120, 0, 40, 6}, "Sum(VALOR)", "###,###,##0.00").HAlign =
        report::THAlign::Right;
  }

  // Runs the query again with the filter as it stands now, sets the title and hands over to the
  // base, which must come last because it works on the opened query.
  void ImprimirRelatorio() override {
    sqlRelatorio.Close();
    // Sorting by GRUPO first keeps the rows of a group together, so that each group gets one
    // header and one total.
    sqlRelatorio.SetSQL(
        "SELECT GRUPO, PRODUTO, VALOR FROM VENDAS_TESTE WHERE UPPER(GRUPO) LIKE UPPER(:GRUPO) "
        "ORDER BY GRUPO, PRODUTO");
    // The filter matches the beginning of the name: "comb" becomes "COMB%". An empty field gives
    // "%", which lets all groups through.
    sqlRelatorio.ParamByName("GRUPO").SetAsString(EditGrupo->text().toUpper().toStdString() + "%");
    sqlRelatorio.Open();
    QrTitulo->Text = "Relatório de Vendas por Grupo";
    TfrmFiltroRelatorio::ImprimirRelatorio();
  }

  QLineEdit* EditGrupo;
  QPushButton* btnExcel;
  QPushButton* btnGrafico;
};

// What a command printed on its standard output.
std::string Saida(const std::string& comando) {
  std::string texto;
  // The command goes through the shell, and its error output is not captured. A command that
  // cannot be started gives empty text, which then fails the check that looks for something in it.
  FILE* processo = ::popen(comando.c_str(), "r");
  if (!processo) return texto;
  char bloco[4096];
  while (std::size_t lidos = std::fread(bloco, 1, sizeof bloco, processo)) texto.append(bloco, lidos);
  ::pclose(processo);
  return texto;
}

// One part of a ZIP archive (an XLSX workbook); empty when it has none.
std::string ParteZip(const std::string& arquivo, const std::string& parte) {
  std::string conteudo;
  unzFile zip = unzOpen(arquivo.c_str());
  if (!zip) return conteudo;
  // Reads only when the part is found and can be opened; otherwise the text stays empty and the
  // archive is still closed below.
  if (unzLocateFile(zip, parte.c_str(), 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
    char bloco[4096];
    // A positive count is data, 0 is the end of the part and a negative number is an error. The
    // loop ends on either of the last two and keeps what was read so far.
    int lidos = 0;
    while ((lidos = unzReadCurrentFile(zip, bloco, sizeof bloco)) > 0) conteudo.append(bloco, lidos);
    unzCloseCurrentFile(zip);
  }
  unzClose(zip);
  return conteudo;
}

// The first bytes of a file, enough to recognise its format. A shorter file simply gives what it
// has.
std::string Inicio(const std::string& arquivo, std::size_t bytes) {
  return testing_support::ReadFile(arquivo).substr(0, bytes);
}

// Gives each test a small sales table with two groups, a filled company row for the title band,
// and a list of the files the screen asked to open, in place of opening them.
class frmFiltroRelatorioTest : public DataModuleTest {
protected:
  void SetUp() override {
    testing_ui::App();
    DataModuleTest::SetUp();
    Conn().ExecSQL("CREATE TABLE VENDAS_TESTE (GRUPO VARCHAR(30), PRODUTO VARCHAR(60), VALOR NUMERIC(15,2))");
    Conn().ExecSQL(
        "INSERT INTO VENDAS_TESTE (GRUPO, PRODUTO, VALOR) VALUES "
        "('COMBUSTIVEIS', 'GASOLINA COMUM', 1000.00), ('COMBUSTIVEIS', 'ETANOL', 234.50), "
        "('LOJA', 'AGUA MINERAL', 3.50), ('LOJA', 'REFRIGERANTE', 7.00)");
    Conn().ExecSQL(
        "INSERT INTO CONTRIBUINTE (RAZAOSOCIAL, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, UF, CEP, "
        "FONE1, EMAIL, CNPJ, IE) VALUES ('POSTO TRUMO LTDA', 'RUA DAS FLORES', '100', 'SALA 2', 'CENTRO', "
        "'CURITIBA', 'PR', '80000-000', '(41) 3333-4444', 'posto@trumo.com.br', '12.345.678/0001-90', "
        "'1234567890')");
    // AbrirArquivo is shared by all report screens, so the earlier function is kept and put back
    // in TearDown. The replacement holds a pointer to this fixture and must not outlive it.
    anterior_ = core::TfrmFiltroRelatorio::AbrirArquivo;
    core::TfrmFiltroRelatorio::AbrirArquivo = [this](const std::string& arquivo) { abertos_.push_back(arquivo); };
  }

  void TearDown() override {
    core::TfrmFiltroRelatorio::AbrirArquivo = anterior_;
    DataModuleTest::TearDown();
  }

  std::unique_ptr<TFrmRelVendasTeste> Abrir() {
    auto form = std::make_unique<TFrmRelVendasTeste>(Dm());
    form->show();
    return form;
  }

  testing_ui::MessageRecorder mensagens_;
  std::vector<std::string> abertos_;
  std::function<void(const std::string&)> anterior_;
};

TEST_F(frmFiltroRelatorioTest, ThePdfCarriesTheTitleTheGroupTotalsAndTheCompany) {
  // The unusual size, 120 by 60, is what identifies this picture in the list of images further
  // down. The file has to be there before the screen is made.
  QImage logo(120, 60, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  ASSERT_TRUE(logo.save(QString::fromStdString(Dm().vCaminho + "/logomarca.bmp"), "BMP"));
  auto form = Abrir();
  const std::string pdf = form->ArquivoPdf();
  EXPECT_EQ(fs::path(pdf).parent_path(), fs::path(Dm().vCaminho));
  // A file that is no PDF already stands under the name, so the check of the first bytes shows
  // that the export overwrites it.
  testing_support::WriteFile(pdf, "um arquivo anterior");

  form->btnExportarPDF->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  EXPECT_EQ(abertos_, std::vector<std::string>{pdf}) << "the file is opened once written";
  EXPECT_EQ(Inicio(pdf, 5), "%PDF-") << "the earlier file is replaced";

  // The layout option keeps a line of the page on one line of text, and the final dash sends the
  // text to standard output, where Saida collects it.
  const std::string texto = Saida("pdftotext -layout '" + pdf + "' -");
  for (const char* esperado :
       {"Relatório de Vendas por Grupo", "Grupo: COMBUSTIVEIS", "Total do Grupo COMBUSTIVEIS", "1.234,50",
        "Total do Grupo LOJA", "10,50", "Total Geral", "1.245,00", "POSTO TRUMO LTDA",
        "RUA DAS FLORES, 100 SALA 2", "CENTRO CURITIBA - PR 80000-000",
        "Fone: (41) 3333-4444 Email: posto@trumo.com.br", "CNPJ: 12.345.678/0001-90", "Insc. 1234567890",
        "Página 1 de 1"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_TRUE(std::regex_search(texto, std::regex(R"(\d{2} de \S+ de \d{4} - \d{2}:\d{2}:\d{2})")))
      << "the date and time of the print at the foot of the page\n" << texto;

  const std::string imagens = Saida("pdfimages -list '" + pdf + "'");
  // Looks for a line with page 1, a running number, the type "image", and the width and height of
  // the logo saved above.
  EXPECT_TRUE(std::regex_search(imagens, std::regex(R"(\n\s+1\s+\d+\s+image\s+120\s+60\s)")))
      << "the company logo in the title band\n" << imagens;

  const std::string info = Saida("pdfinfo '" + pdf + "'");
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Title:\s+Documento PDF)"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Author:\s+Velcaron)"))) << info;
  // All four rows, because the group filter was left empty.
  EXPECT_EQ(form->lblQtdRegistros->text(), "4");
}

TEST_F(frmFiltroRelatorioTest, AnEmptyResultIsRefusedForEveryOutput) {
  auto form = Abrir();
  // Has no answer prepared for any dialog; it is here to count those that open.
  testing_ui::ModalAnswerer dialogos;
  form->EditGrupo->setText("NADA");
  for (QPushButton* botao : {form->btnVisualizar, form->btnImprimir, form->btnExportarPDF, form->btnExcel})
    botao->click();
  // One message per button: the four outputs each run the query and refuse the result by
  // themselves.
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>(4, "Não existe informação para este relatório"));
  for (const ui::MessageRequest& m : mensagens_.Messages()) {
    EXPECT_EQ(m.title, "Aviso") << "an empty period is no failure";
    EXPECT_EQ(m.kind, core::MessAviso);
  }
  EXPECT_EQ(dialogos.Count(), 0) << "no preview and no print dialog";
  EXPECT_FALSE(fs::exists(form->ArquivoPdf()));
  EXPECT_FALSE(fs::exists(form->ArquivoExcel()));
  EXPECT_TRUE(abertos_.empty());
  EXPECT_TRUE(form->isVisible()) << "the screen stays with its filters";
  EXPECT_EQ(form->EditGrupo->text(), "NADA");
  EXPECT_EQ(form->lblQtdRegistros->text(), "0");
}

// The company lines of the title band leave out what the company has not
// filled, with its separator or caption: no bare punctuation in the head.
TEST_F(frmFiltroRelatorioTest, CompanyLinesLeaveOutWhatIsNotFilled) {
  // Each case names the fields to change and the four lines expected. The first sets a field to
  // itself and so checks the full address. NULL, empty text and a single blank all count as not
  // filled: without NUMERO and with a blank COMPLEMENTO the street stands alone, with no comma
  // after it.
  const struct {
    const char* Campos;  // the SET of the company row
    const char* Endereco;
    const char* Bairro;
    const char* Contatos;
    const char* Registro;
  } casos[] = {
      {"RAZAOSOCIAL = RAZAOSOCIAL", "RUA DAS FLORES, 100 SALA 2", "CENTRO CURITIBA - PR 80000-000",
       "Fone: (41) 3333-4444 Email: posto@trumo.com.br", "CNPJ: 12.345.678/0001-90  Insc. 1234567890"},
      {"ENDERECO = NULL, NUMERO = '', COMPLEMENTO = NULL, BAIRRO = NULL, CIDADE = NULL, UF = NULL, CEP = NULL, "
       "FONE1 = NULL, EMAIL = '', CNPJ = NULL, IE = NULL",
       "", "", "", ""},
      {"NUMERO = NULL, COMPLEMENTO = ' ', BAIRRO = NULL, CEP = NULL, FONE1 = NULL, IE = ''", "RUA DAS FLORES",
       "CURITIBA - PR", "Email: posto@trumo.com.br", "CNPJ: 12.345.678/0001-90"},
      {"ENDERECO = NULL, NUMERO = NULL, CIDADE = NULL, UF = NULL, EMAIL = NULL, CNPJ = NULL", "SALA 2",
       "CENTRO - 80000-000", "Fone: (41) 3333-4444", "Insc. 1234567890"},
  };
  core::TfrmFiltroRelatorio form(Dm());
  for (const auto& c : casos) {
    Conn().ExecSQL(std::string("UPDATE CONTRIBUINTE SET ") + c.Campos);
    // The dataset holds the row it read earlier, so it is closed and opened again to see the
    // update.
    Dm().Contribuinte.Close();
    Dm().Contribuinte.Open();
    EXPECT_EQ(form.TextoEndereco(), c.Endereco) << c.Campos;
    EXPECT_EQ(form.TextoBairro(), c.Bairro) << c.Campos;
    EXPECT_EQ(form.TextoContatos(), c.Contatos) << c.Campos;
    EXPECT_EQ(form.TextoRegistro(), c.Registro) << c.Campos;
    // Back to the whole address for the next case.
    Conn().ExecSQL(
        "UPDATE CONTRIBUINTE SET ENDERECO = 'RUA DAS FLORES', NUMERO = '100', COMPLEMENTO = 'SALA 2', "
        "BAIRRO = 'CENTRO', CIDADE = 'CURITIBA', UF = 'PR', CEP = '80000-000', FONE1 = '(41) 3333-4444', "
        "EMAIL = 'posto@trumo.com.br', CNPJ = '12.345.678/0001-90', IE = '1234567890'");
  }
}

TEST_F(frmFiltroRelatorioTest, NothingIsPrintedBeforeASearch) {
  // Uses the base screen itself, which has no query of its own. Printing then gives the same
  // refusal as an empty result, not an error.
  core::TfrmFiltroRelatorio form(Dm());
  form.show();
  EXPECT_EQ(form.lblQtdRegistros->text(), "0");
  form.btnImprimir->click();
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>{"Não existe informação para este relatório"});
}

TEST_F(frmFiltroRelatorioTest, ScreenAndPrinterGoThroughTheirDialogs) {
  auto form = Abrir();
  int previas = 0, impressoras = 0;
  // Tells the dialogs apart by their type and answers each with Rejected, so neither waits for a
  // user. Cancelling is an ordinary outcome: no message may follow it.
  ui::ScopedModalHandler modal([&](QDialog& dialogo) -> std::optional<int> {
    if (dynamic_cast<report::TPreviewDialog*>(&dialogo)) ++previas;
    if (dynamic_cast<QPrintDialog*>(&dialogo)) ++impressoras;
    return QDialog::Rejected;  // the print dialog cancelled
  });
  form->btnVisualizar->click();
  EXPECT_EQ(previas, 1);
  form->btnImprimir->click();
  EXPECT_EQ(impressoras, 1);
  EXPECT_TRUE(mensagens_.Messages().empty());
  EXPECT_TRUE(abertos_.empty());
}

TEST_F(frmFiltroRelatorioTest, TheExcelOutputWritesTheRows) {
  auto form = Abrir();
  // Lower case on purpose: the filter has to find COMBUSTIVEIS, which leaves two of the four rows.
  form->EditGrupo->setText("comb");
  form->btnExcel->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string xlsx = form->ArquivoExcel();
  EXPECT_EQ(fs::path(xlsx).filename(), "RelExcel.xlsx");
  EXPECT_EQ(abertos_, std::vector<std::string>{xlsx});
  // An XLSX workbook is a ZIP archive, and "PK" is how such a file begins. Its cell texts are kept
  // in a part of their own, read next.
  EXPECT_EQ(Inicio(xlsx, 2), "PK");
  const std::string textos = ParteZip(xlsx, "xl/sharedStrings.xml");
  EXPECT_NE(textos.find("GASOLINA COMUM"), std::string::npos) << textos;
  EXPECT_EQ(textos.find("AGUA MINERAL"), std::string::npos) << "only the filtered rows";
  const std::string propriedades = ParteZip(xlsx, "docProps/core.xml");
  EXPECT_NE(propriedades.find("Documento XLSX"), std::string::npos) << propriedades;
  EXPECT_NE(propriedades.find("Velcaron"), std::string::npos) << propriedades;
  EXPECT_EQ(form->lblQtdRegistros->text(), "2");
  // Money without a mask of its own shows its cents in the grid and the workbook.
  const ui::TDataSetModel& grade = *form->DataSource1;
  // Column 2 is VALOR, and the rows are sorted by product within the group, so ETANOL with 234.50
  // comes before GASOLINA COMUM with 1000.00.
  EXPECT_EQ(grade.data(grade.index(0, 2), Qt::DisplayRole).toString().toStdString(), "234,50");
  EXPECT_EQ(grade.data(grade.index(1, 2), Qt::DisplayRole).toString().toStdString(), "1.000,00");
  const std::string estilos = ParteZip(xlsx, "xl/styles.xml");
  EXPECT_NE(estilos.find("formatCode=\"#,##0.00##\""), std::string::npos) << estilos;
}

TEST_F(frmFiltroRelatorioTest, PrintButtonsAreEnabledTogether) {
  auto form = Abrir();
  form->Habilitabotoes(false);
  for (QWidget* botao : {static_cast<QWidget*>(form->btnImprimir), static_cast<QWidget*>(form->btnVisualizar),
                         static_cast<QWidget*>(form->btnExportarPDF), static_cast<QWidget*>(form->btnGrafico)})
    EXPECT_FALSE(botao->isEnabled()) << botao->objectName().toStdString();
  // Closing stays possible while the outputs are switched off, so the user can still leave the
  // screen.
  EXPECT_TRUE(form->btnFechar->isEnabled());
  form->Habilitabotoes(true);
  // This button is created by the report and not by the base, and still it follows the others.
  EXPECT_TRUE(form->btnGrafico->isEnabled());
}

// The filter panel, the grid and the buttons keep a margin from the frame's
// edge; only the title bar runs edge to edge.
TEST_F(frmFiltroRelatorioTest, TheBodyKeepsAMarginFromTheFrame) {
  auto form = Abrir();
  // Lets the pending layout work finish; positions read before it could still be the initial ones.
  QApplication::processEvents();
  for (QWidget* w : {form->pFiltro, static_cast<QWidget*>(form->gDados), static_cast<QWidget*>(form->btnImprimir),
                     static_cast<QWidget*>(form->btnFechar)}) {
    // The widgets may sit inside other panels, so their position is converted to that of the whole
    // form before it is compared.
    const QRect r(w->mapTo(form.get(), QPoint(0, 0)), w->size());
    EXPECT_GE(r.left(), 8) << w->objectName().toStdString();
    // QRect counts its right edge as the last pixel inside, left + width - 1. With a form 800
    // wide, a margin of 8 leaves 791 as the last pixel allowed, hence 9 and not 8; the bottom edge
    // below works the same way.
    EXPECT_LE(r.right(), form->width() - 9) << w->objectName().toStdString();
  }
  const QRect botao(form->btnFechar->mapTo(form.get(), QPoint(0, 0)), form->btnFechar->size());
  EXPECT_LE(botao.bottom(), form->height() - 9);
}

}  // namespace
