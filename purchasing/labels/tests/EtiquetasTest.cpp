// Labels on a seeded shop: the shared list (one row per product or variant,
// the bar code and reference rules), the layouts' print runs on the label
// printer (written to a print file), the settings kept per station, and the
// A4 sheet read back from its PDF.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "core/Parametros.h"
#include "core/screens/base/GridDados.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/report/PdfExport.h"
#include "purchasing/labels/Etiquetas.h"
#include "purchasing/labels/screens/FormGeracaoETQ.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using purchasing::TFormGeracaoETQ;

// The seeded products each stand for a rule the tests check. Product 2 has a bar code text that is
// no code, a blank reference and a complement; product 3 comes in two variants; product 4 is
// inactive. The screen is built on the data module of the base fixture, so the base is set up
// first and torn down last.
class EtiquetasTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // Qt cannot build a widget before its application object exists, so this comes ahead of the
    // screen.
    testing_ui::App();
    // INATIVO is 'N' on some rows and NULL on others, and both count as active; 'S' alone keeps
    // product 4 off the list.
    Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, EAN, REFERENCIA, COMPLEMENTO, VALOR_VENDA, UNIDADE, INATIVO)"
                   " VALUES (1, 'AGUA 500ML', '7891000000011', 'AG500', NULL, 3.5, 'UN', 'N'),"
                   " (2, 'SUCO UVA', 'SEM GTIN', '  ', 'CAIXA 1L', 7.25, 'CX', NULL),"
                   " (3, 'CAMISETA', '7891000000028', 'CM', NULL, 50, 'PC', 'N'),"
                   " (4, 'ANTIGO', NULL, NULL, NULL, 1, 'UN', 'S'),"
                   " (5, 'BALA', '7891000000035', 'B1', NULL, 0.5, 'UN', NULL),"
                   " (6, 'BOLACHA', '7891000000042', 'B2', NULL, 2, 'UN', NULL)");
    // Variant G has the price 0, which makes its label fall back to the product's own price of 50,
    // while P keeps its 55.
    Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR) VALUES"
                   " (3, 'P', 'PEQUENA', 55), (3, 'G', 'GRANDE', 0)");
    tela = std::make_unique<TFormGeracaoETQ>(Dm());
    tela->show();
  }
  void TearDown() override {
    // The screen holds on to the data module, so it has to go before the base fixture takes that
    // down.
    tela.reset();
    DataModuleTest::TearDown();
  }
  long long Contar(const std::string& sql) { return Conn().ExecScalar(sql).AsInteger(); }
  // Prints the list in `layout` on a ZPL II printer writing to a print file; its bytes.
  std::string Imprimir(int layout, const char* modelo = "ZPL II", const char* copias = "1") {
    const std::string arquivo = TempFolder() + "/etiquetas.prn";
    // A file left by an earlier run would be read as this run's output. With it removed, an empty
    // result means that this run printed nothing.
    std::filesystem::remove(arquivo);
    // The port box can be typed in, so a file path can take the place of a port's name.
    tela->cbxPorta->setCurrentText(QString::fromStdString(arquivo));
    tela->cbxModelo->setCurrentText(modelo);
    tela->cxComboBox1->setCurrentIndex(layout);
    tela->eCopias->setText(copias);
    tela->AdvGlowButton3Click();
    return std::filesystem::exists(arquivo) ? testing_support::ReadFile(arquivo) : std::string();
  }
  // The search resumes one character after each hit and not after the whole part, so two hits that
  // share characters are both counted, such as two "\r\nP1\r\n" with one line break between them.
  static int Contagem(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (std::size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
  }

  // Script({0}) is called ahead of each step that should raise a message, and Texts().back() is
  // then the text of the newest one.
  testing_ui::MessageRecorder mensagens;
  std::unique_ptr<TFormGeracaoETQ> tela;
};

// The fields keep a margin from the frame, and the port's box shows a port's
// name whole however many printer settings share its row.
TEST_F(EtiquetasTest, TheScreenKeepsAMarginAndThePortWhole) {
  // The layout has to settle before positions are read, so the pending events are run first.
  QApplication::processEvents();
  for (QWidget* peca : std::initializer_list<QWidget*>{tela->rbGrupo, tela->cxGrid1, tela->cxComboBox1,
                                                       tela->AdvGlowButton3}) {
    // mapTo gives the position inside the whole screen, however deeply the widget is nested.
    // QRect's right() is the last pixel inside, hence the 1 taken off: on a screen 1100 wide, a
    // right edge at 1091 leaves exactly 8.
    const QRect r(peca->mapTo(tela.get(), QPoint(0, 0)), peca->size());
    EXPECT_GE(r.left(), 8) << peca->objectName().toStdString();
    EXPECT_GE(tela->width() - 1 - r.right(), 8) << peca->objectName().toStdString();
    EXPECT_GE(tela->height() - 1 - r.bottom(), 8) << peca->objectName().toStdString();
  }
  tela->cbxPorta->setCurrentText(QStringLiteral("LPT1"));
  const QLineEdit* porta = tela->cbxPorta->lineEdit();
  EXPECT_GE(porta->width(), porta->fontMetrics().horizontalAdvance(QStringLiteral("LPT1")) + 4);
}

TEST_F(EtiquetasTest, TheListHoldsOneLabelPerProductOrVariantWithItsCodeAndPrice) {
  tela->btnGerarClick();
  tela->btnGerarClick();  // the second time adds nothing
  // Products 1, 2, 5 and 6 give one label each and product 3 gives one for each of its two
  // variants, 4 + 2 = 6.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM ETIQUETAS"), 6) << "the inactive product has none";
  // 'SEM GTIN' is kept as an empty bar code, and a reference of blanks gives way to the
  // complement.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM ETIQUETAS WHERE ID_PRODUTO = 2 AND EAN = '' AND REFERENCIA = 'CAIXA 1L'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM ETIQUETAS WHERE ID_PRODUTO = 3 AND ID_GRADE = 'P' AND VALOR = 55"
                   " AND DESCRICAO = 'CAMISETA PEQUENA'"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM ETIQUETAS WHERE ID_PRODUTO = 3 AND ID_GRADE = 'G' AND VALOR = 50"), 1);
  // Deleting the chosen label, then emptying the list for every station.
  ASSERT_TRUE(tela->tblEtiqueta.Locate("ID_PRODUTO;ID_GRADE", {rtl::Variant(3), rtl::Variant("G")}));
  // The button deletes the current row of tblEtiqueta, so the Locate above has to find variant G
  // first; P is then the one label left of product 3.
  tela->AdvGlowButton1Click();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM ETIQUETAS WHERE ID_PRODUTO = 3"), 1);
  // Counting through a second connection checks what another station sees, not what the screen's
  // own connection holds.
  auto outra = OpenSecondConnection();
  tela->AdvGlowButton2Click();
  EXPECT_EQ(outra->ExecScalar("SELECT COUNT(*) FROM ETIQUETAS").AsInteger(), 0);
}

TEST_F(EtiquetasTest, TheSearchByDescriptionOrBarCodeAddsTheChosenProduct) {
  tela->rbEAN->setChecked(true);
  tela->cxRadioGroup1Click();
  // These are the first twelve digits of product 6's code, and no other product shares them, so a
  // part of a code is enough. Setting the text runs the search by itself; no search method is
  // called here.
  tela->eDITprODUTO->setText("789100000004");
  EXPECT_EQ(tela->sqlProdutos.RecordCount(), 1);
  tela->IncluirEscolhido();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM ETIQUETAS WHERE ID_PRODUTO = 6"), 1);
  EXPECT_TRUE(tela->eDITprODUTO->text().isEmpty());
  tela->rbDescricao->setChecked(true);
  tela->cxRadioGroup1Click();
  tela->eDITprODUTO->setText("BA");
  // BALA is the one description with "BA" in it; BOLACHA must not come up.
  EXPECT_EQ(tela->sqlProdutos.RecordCount(), 1);
  EXPECT_EQ(tela->sqlProdutos.FieldByName("ID_PRODUTO").AsInteger(), 5);
}

TEST_F(EtiquetasTest, EachLayoutMakesItsPrintRuns) {
  tela->btnGerarClick();  // 6 labels
  mensagens.Script({0});
  // Index -1 means that no layout is chosen, which has to end in a message.
  tela->cxComboBox1->setCurrentIndex(-1);
  tela->AdvGlowButton3Click();
  EXPECT_EQ(mensagens.Texts().back(), "Favor Escolha o Modelo da Impressão!");

  // The two copies are asked of the printer with ^PQ2 inside each label, so six labels give six
  // ^XZ and not twelve.
  const std::string grande = Imprimir(0, "ZPL II", "2");
  EXPECT_EQ(Contagem(grande, "^XZ"), 6);
  EXPECT_EQ(Contagem(grande, "^PQ2"), 6);
  EXPECT_NE(grande.find("^FDCX^FS"), std::string::npos) << "the unit of the juice";
  EXPECT_NE(grande.find("^FD3,50^FS"), std::string::npos);
  // The juice has no bar code: of the six labels, five carry one.
  EXPECT_EQ(Contagem(grande, "^BE"), 5);
  // The first ^FD after a ^BE holds the digits of that bar code. "^FD^FS", six characters long,
  // would be a field with nothing in it.
  for (std::size_t p = grande.find("^BE"); p != std::string::npos; p = grande.find("^BE", p + 1))
    EXPECT_NE(grande.compare(grande.find("^FD", p), 6, "^FD^FS"), 0) << "a bar code without digits";
  EXPECT_EQ(Contagem(Imprimir(2), "^XZ"), 2) << "six labels, three across";
  Conn().ExecSQL("DELETE FROM ETIQUETAS WHERE ID_PRODUTO = 6");
  const std::string cinco = Imprimir(3);
  EXPECT_EQ(Contagem(cinco, "^XZ"), 2) << "five labels: the second run with two";
  // One price per label: the second run carries two and leaves its third place without a price, so
  // 3 + 2 = 5.
  EXPECT_EQ(Contagem(cinco, "^FDR$ "), 5);
  EXPECT_EQ(Imprimir(1), "") << "the small layout has nothing for ZPL II";
  const std::string pplb = Imprimir(1, "PPLB", "x");
  EXPECT_EQ(Contagem(pplb, "\r\nP1\r\n"), 5) << "a copy count that is no number prints once";
  EXPECT_NE(pplb.find("A168,24,0,2,2,2,R,\"AGUA 500ML\""), std::string::npos) << pplb;
  // The same 'x' that the small layout took as one copy stops layout 0 with a message before
  // anything is written.
  mensagens.Script({0});
  EXPECT_EQ(Imprimir(0, "ZPL II", "x"), "");
  EXPECT_EQ(mensagens.Texts().back(), "'x' não é um valor inteiro válido");
  mensagens.Script({0});
  // The fields are set one by one here because Imprimir would put its own print file in the port
  // box.
  tela->cbxPorta->setCurrentText("/etc/passwd");
  tela->cxComboBox1->setCurrentIndex(0);
  tela->eCopias->setText("1");
  tela->AdvGlowButton3Click();
  EXPECT_EQ(mensagens.Texts().back(),
            std::string("Porta da impressora de etiquetas inválida: /etc/passwd. ") + devices::kPortasAceitas);
}

TEST_F(EtiquetasTest, TheSettingsArePerStationWithTheirDefaults) {
  EXPECT_EQ(tela->cbxPorta->currentText(), "LPT1");
  EXPECT_EQ(tela->cbxModelo->currentText(), "Nenhum");
  // Readable names, none of the internal ones ("etqZPLII", "dpi203", "bfNone", ...).
  const struct {
    QComboBox* lista;
    QStringList itens;
  } listas[] = {
      {tela->cbxModelo, {"Nenhum", "PPLA", "PPLB", "ZPL II", "EPL2", "EscLabel"}},
      {tela->cbxDPI, {"203 dpi", "300 dpi", "600 dpi"}},
      {tela->cbxBackFeed, {"Padrão da impressora", "Ligado", "Desligado"}},
      {tela->cbxPaginaCodigo, {"Padrão da impressora", "437", "850", "852", "860", "1250", "1252"}},
      {tela->cbxOrigem, {"Padrão da impressora", "Topo", "Base"}},
  };
  // The order counts as well as the texts, since the model is stored as its position in the list.
  for (const auto& l : listas) {
    QStringList itens;
    for (int i = 0; i < l.lista->count(); ++i) itens << l.lista->itemText(i);
    EXPECT_EQ(itens, l.itens) << l.lista->objectName().toStdString();
  }
  EXPECT_EQ(tela->edtTemperatura->text(), "10");
  EXPECT_EQ(tela->edtMargem->text(), "1");
  EXPECT_EQ(tela->edtVelocidade->text(), "-1");
  EXPECT_EQ(tela->edtAvanco->text(), "0");
  EXPECT_EQ(tela->cbxDPI->currentIndex(), 0);
  tela->btnGerarClick();
  tela->edtTemperatura->setText("15");
  // Printing is what saves the settings; the test calls no save of its own and then reads
  // params.ini through a new TParametros.
  Imprimir(0, "EPL2");
  const core::TParametros params(Dm().ArquivoParams());
  EXPECT_EQ(params.Texto(core::parametros::TEMPERATURAETQ), "15");
  // EPL2 is the fifth entry, and counting from 0 makes it 4.
  EXPECT_EQ(params.Inteiro(core::parametros::MODELOETQ), 4);
  EXPECT_EQ(params.Texto(core::parametros::PORTAETQ), TempFolder() + "/etiquetas.prn");
}

TEST_F(EtiquetasTest, TheA4SheetShowsEachLabelsTexts) {
  tela->btnGerarClick();
  report::TPreparedReport folhas = purchasing::EtiquetasA4(purchasing::LerEtiquetas(Dm()), rtl::TDateTime::Now());
  const std::string pdf = TempFolder() + "/etiquetas.pdf";
  report::ExportPdf(folhas, pdf);
  const std::string texto = testing_support::PdfText(pdf);
  // "CAIXA 1L" is the complement standing in for the blank reference of product 2, and "R$ 55,00"
  // is the price of variant P, so the sheet follows the same rules as the list.
  for (const char* t : {"IMPRESSÃO DE ETIQUETAS", "AGUA 500ML", "CAIXA 1L", "CAMISETA PEQUENA", "R$ 55,00", "R$ 0,50", "1/1"})
    EXPECT_NE(texto.find(t), std::string::npos) << t;
}

}  // namespace
