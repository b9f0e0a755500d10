// The import wizard's screens and the manifest screen, offscreen: the three
// steps from a supplier's note to the stored purchase, a failed write that
// keeps the wizard open, the note picker's lists, and the manifest list with
// its filters, event buttons and import of the stored XML.

#include <gtest/gtest.h>

#include <QApplication>

#include <QLabel>

#include <algorithm>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/Exec.h"
#include "cashier/screens/GradeEdicao.h"
#include "core/screens/base/FormLogin.h"
#include "fuel/screens/FormNotaTanque.h"
#include "nfe/model/ChaveAcesso.h"
#include "nfe/services/TextoXml.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/ui/FormWait.h"
#include "purchasing/inbound/screens/FormAssociaNota.h"
#include "purchasing/inbound/screens/FormImportaProd.h"
#include "purchasing/inbound/screens/FormImportar.h"
#include "purchasing/inbound/screens/FormImportatransportadora.h"
#include "purchasing/inbound/screens/CartoesManifesto.h"
#include "purchasing/inbound/screens/FormTelaManifesto.h"
#include "purchasing/tests/CompraFixture.h"
#include "tests/sefaz/ServidorSefaz.h"
#include "tests/telas/Liberacao.h"
#include "tests/ui/ScreenTest.h"

using namespace purchasing;
using namespace purchasing_test;

namespace {

// Drives the wizard with a real database behind it. Each step opens the next one modally, so a
// test first registers what to do in the later screens and then clicks the button of the first;
// when that click returns, the whole import has ended.
class FormImportacaoTest : public CompraTest {
protected:
  // The application object has to exist before the first widget is built.
  void SetUp() override {
    testing_ui::App();
    CompraTest::SetUp();
  }
  // A note of the lubricant and a new filter, with a carrier not registered yet.
  TImportacaoNFe NotaComFiltro(int nNF) {
    // The note's total is 21.00 of the base item plus 3 × 12.00, which is the single instalment of
    // 57. The instalment matters: tests edit it or make its insertion fail.
    return Carregar(NotaDoFornecedor(nNF, [](nfe::TNFe& n) {
      ItemComprado(n, "FL-7", "FILTRO DE OLEO", 3, 12.0);
      n.Transp.modFrete = nfe::TdfModalidadeFrete::mfContaDestinatario;
      n.Transp.Transporta.CNPJCPF = "33444111000146";
      n.Transp.Transporta.xNome = "RODO CARGAS LTDA";
      Fechar(n, {{"001", 57}});
    }));
  }
  // The products step as a user fills it: the picker gives the lubricant,
  // the registration screen a new filter.
  void Produtos(testing_ui::ModalAnswerer& telas) {
    // The handler plays the user when the screen opens and returns the dialog's own result, so a
    // step that did not close as accepted is seen by the step that opened it.
    telas.On<TFormImportaProd>([this](TFormImportaProd& d) {
      d.show();
      EXPECT_EQ(d.gridItens->rowCount(), 2);
      EXPECT_EQ(d.gridItens->item(0, 0)->background().color(), QColor(255, 255, 0));  // not associated
      // These callbacks replace the product picker and the registration screen, which would
      // otherwise need handlers of their own.
      d.EscolherProduto = [](QWidget*) { return TFormImportaProd::TEscolha{invoicing_test::kOleo, {}, {}}; };
      // Must return the ID of the product created, for the row to be associated with it. The row
      // was inserted just before without an ID, so the highest one is taken as its own.
      d.CadastrarProduto = [this](QWidget*, const TProdImportacao& item) -> std::optional<int> {
        Inserir("PRODUTOS", {{"DESCRICAO", item.xProd}, {"NCM", item.NCM}, {"VALOR_VENDA", 20.0}});
        return static_cast<int>(Inteiro("SELECT MAX(ID) FROM PRODUTOS"));
      };
      // The rows follow the order of the items in the note: 0 is the base lubricant, 1 the filter
      // added by NotaComFiltro.
      d.gridItens->setCurrentCell(0, 0);
      d.btnAssociar->click();
      d.gridItens->setCurrentCell(1, 0);
      d.btnCadastrar->click();
      // The supplier sold under 6102, an interstate sale; on the buyer's side it shows as 2102,
      // one of the codes SetUp registered.
      EXPECT_EQ(d.gridItens->item(0, 4)->text(), QStringLiteral("2102"));
      d.btnNext->click();
      return d.result();
    });
  }
};

// The complete path with nothing going wrong: supplier, new product, new carrier and note, all
// written by one click on the first screen. The counts at the end rely on the database starting
// without notes.
TEST_F(FormImportacaoTest, AssistenteGravaACompraPelasTresTelas) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer telas;
  TImportacaoNFe imp = NotaComFiltro(801);
  Produtos(telas);
  telas.On<TFormImportatransportadora>([](TFormImportatransportadora& d) {
    d.show();
    EXPECT_EQ(d.btnNext->text(), QStringLiteral("Finalizar Importação"));
    // The box depends on the EscolherDespesa callback; the next test sets it and finds the box
    // enabled.
    EXPECT_FALSE(d.chkcontas->isEnabled());  // no expense dialog given
    d.btnNext->click();
    return d.result();
  });
  TFormImportar passo(Dm(), imp);
  passo.show();
  // The caption depends on the supplier being unknown: no CLIENTES row has its CNPJ yet.
  EXPECT_EQ(passo.btnNext->text(), QStringLiteral("Cadastrar Fornecedor"));
  EXPECT_FALSE(passo.chkIsento->isChecked());
  passo.DtNota->setText(QStringLiteral("18/03/2024"));
  // Differs from the name in the XML, so that the query below can tell that the text on the screen
  // is what gets stored.
  passo.editxNome->setText(QStringLiteral("DISTRIBUIDORA TESTE LTDA - FILIAL"));
  passo.btnNext->click();
  // The recorded messages are printed on failure because the reason for a refused step shows up
  // there.
  EXPECT_EQ(passo.result(), QDialog::Accepted) << testing::PrintToString(mensagens.Texts());
  EXPECT_TRUE(mensagens.Saw("Fornecedor cadastrado com sucesso."));
  EXPECT_TRUE(mensagens.Saw("Importação concluída com sucesso."));
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TNOTA WHERE CTIPONFE = '2'"), 1);
  // The base item and the filter.
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TNOTAITEM"), 2);
  // TIPO_CAD tells the two registrations apart: 2 for the supplier, 3 for the carrier. The carrier
  // has a 14-digit CNPJ and is therefore stored as a company, "J".
  EXPECT_EQ(Texto("SELECT RAZAOSOCIAL FROM CLIENTES WHERE TIPO_CAD = 2"), "DISTRIBUIDORA TESTE LTDA - FILIAL");
  EXPECT_EQ(Texto("SELECT PESSOA FROM CLIENTES WHERE TIPO_CAD = 3 AND CPF_CNPJ = '33444111000146'"), "J");
  // The supplier's own code is tied to the product, under the code the note carries.
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TPRODFORNEC WHERE CODIGO = 'FL-7'"), 1);
}

// "Lançar na Despesa" with no expense registered: the step says what is
// missing and where to register it, the box stays unticked and the import
// finishes.
TEST_F(FormImportacaoTest, SemDespesaCadastradaAImportacaoSegueEDizOndeCadastrar) {
  // Removes the expense that SetUp inserted; it has to be gone before the last step opens.
  Conn().ExecSQL("DELETE FROM DESPESAS");
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer telas;
  TImportacaoNFe imp = NotaComFiltro(807);
  Produtos(telas);
  telas.On<TFormImportatransportadora>([&](TFormImportatransportadora& d) -> int {
    // Setting the callback enables the box; the callback itself must not run, and the failure
    // inside it is what proves that.
    d.EscolherDespesa = [](QWidget*) -> std::optional<finance::TDespesaDuplicatas> {
      ADD_FAILURE() << "no expense dialog without an expense to choose";
      return std::nullopt;
    };
    d.show();
    EXPECT_TRUE(d.chkcontas->isEnabled());
    // A real key press takes the path of the user, including the refusal that unticks the box
    // again. Setting the state from code would not show that the keyboard reaches it.
    d.chkcontas->setFocus();
    QTest::keyClick(d.chkcontas, Qt::Key_Space);  // ticks "Lançar na Despesa"
    EXPECT_FALSE(d.chkcontas->isChecked());
    EXPECT_TRUE(d.isVisible());
    // The warning must not block the step: the same dialog still finishes the import with the box
    // unticked.
    QTest::mouseClick(d.btnNext, Qt::LeftButton);
    return d.result();
  });
  TFormImportar passo(Dm(), imp);
  passo.show();
  passo.DtNota->setText(QStringLiteral("18/03/2024"));
  passo.btnNext->click();
  EXPECT_TRUE(mensagens.Saw("Nenhuma despesa está cadastrada para lançar esta nota: cadastre-a em Cadastros → "
                            "Grupo Despesas. A importação pode ser finalizada sem o lançamento na despesa."))
      << testing::PrintToString(mensagens.Texts());
  EXPECT_TRUE(mensagens.Saw("Importação concluída com sucesso."));
  EXPECT_EQ(passo.result(), QDialog::Accepted);
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TNOTA WHERE CTIPONFE = '2'"), 1);
}

// The three steps and the note picker keep a margin between the frame and their fields and
// buttons, and their captions apart from their boxes.
TEST_F(FormImportacaoTest, OsPassosTemMargemDaMoldura) {
  TImportacaoNFe imp = NotaComFiltro(802);
  // Geometry is only meaningful after the layout ran, so the screen is shown and its pending
  // events processed before anything is measured.
  const auto dentro = [](QWidget& tela, std::initializer_list<QWidget*> pecas) {
    tela.show();
    QApplication::processEvents();
    testing_ui::EsperaDentroDaMoldura(tela, pecas);
  };
  TFormImportar fornecedor(Dm(), imp);
  dentro(fornecedor, {fornecedor.editCNPJCPF, fornecedor.DtNota, fornecedor.btnNext});
  QLabel* rotulo = nullptr;
  // The label is found by its caption. If that text changes, the ASSERT below ends the test before
  // a null pointer is used.
  for (QLabel* l : fornecedor.findChildren<QLabel*>())
    if (l->text() == QStringLiteral("Data de Recebimento")) rotulo = l;
  ASSERT_NE(rotulo, nullptr);
  // Both positions are mapped to the window, since the two widgets may have different parents. A
  // label at x 20 and 120 wide ends at 140, so the box may start at 144 at the earliest.
  EXPECT_GE(fornecedor.DtNota->mapTo(&fornecedor, QPoint(0, 0)).x() -
                (rotulo->mapTo(&fornecedor, QPoint(0, 0)).x() + rotulo->width()),
            4)
      << "the caption and its box do not touch";
  // The later steps are built straight from the import, without passing through the first one;
  // only their layout matters here.
  TFormImportaProd produtos(Dm(), imp);
  dentro(produtos, {produtos.gridItens, produtos.btnCadastrar, produtos.btnCancelarAssociacao, produtos.btnNext});
  TFormImportatransportadora transporte(Dm(), imp);
  dentro(transporte, {transporte.editCNPJCPF_TRANSP, transporte.gridDuplicatas, transporte.cxButton1,
                      transporte.btnNext});
  TFormAssociaNota associa(Dm());
  dentro(associa, {associa.pNumero, associa.btnPesquisa, associa.btnImportar});
}

// The items load under the wait window, which is gone when the screen shows them.
TEST_F(FormImportacaoTest, TheItemsLoadUnderAWaitWindow) {
  testing_ui::MessageRecorder mensagens;
  TImportacaoNFe imp = Carregar(NotaDoFornecedor(804));
  TFormImportaProd d(Dm(), imp);
  QString aviso;
  // The timer fires only when events are processed, and show() is the only call that can do so
  // before the check. The text is therefore read in the middle of loading; if no wait window were
  // up, it would stay empty and the comparison would fail.
  QTimer::singleShot(0, [&aviso] {
    if (ui::FormWait) aviso = ui::FormWait->LabelMensagem->text();
  });
  d.show();
  EXPECT_EQ(aviso, QStringLiteral("Carregando Itens da Nota..."));
  EXPECT_EQ(ui::FormWait, nullptr);
  EXPECT_EQ(d.gridItens->rowCount(), 1);
}

// Follows one fuel item from "no product associated" to its split between tanks, calling the tank
// step twice to show that the second opening starts from what the first one left in imp.Tanque.
TEST_F(FormImportacaoTest, InformarTanqueAbreOsVolumesEVerCadastroOProdutoAssociado) {
  testing_ui::MessageRecorder mensagens;
  TImportacaoNFe imp = Carregar(NotaDoFornecedor(803, [](nfe::TNFe& n) {
    ItemComprado(n, "DS10", "OLEO DIESEL S10", 10000, 5.0, "6655");
    // 21 plus 10000 × 5.00 is 50021, which is twice 25010.5; the instalment of zero in between
    // leaves the sum unchanged.
    Fechar(n, {{"001", 25010.5}, {"002", 0}, {"003", 25010.5}});
  }));
  TFormImportaProd d(Dm(), imp);
  d.show();
  ASSERT_EQ(d.gridItens->rowCount(), 2);
  d.gridItens->setCurrentCell(0, 0);
  // Row 0 has no product yet, so the button answers with a message. VerCadastro is set only later,
  // once there is a product to show.
  d.btnVerCadastro->click();
  EXPECT_TRUE(mensagens.Saw("Não há Produto Associado, Favor Faça o Cadastro ou Associação."));
  d.EscolherProduto = [](QWidget*) { return TFormImportaProd::TEscolha{invoicing_test::kDieselS10, {}, {}}; };
  d.gridItens->setCurrentCell(1, 0);
  d.btnAssociar->click();
  std::vector<int> abertos;
  // Records the product asked for instead of opening its screen; it must be the one just
  // associated, and asked for once.
  d.VerCadastro = [&abertos](QWidget*, int produto) { abertos.push_back(produto); };
  d.gridItens->setCurrentCell(1, 0);
  d.btnVerCadastro->click();
  EXPECT_EQ(abertos, std::vector<int>{invoicing_test::kDieselS10});

  // Diesel fills two tanks: both proposed empty; the dialog takes the litres.
  std::vector<std::string> propostos;
  // Stands in for the tank dialog and works on the dataset it would edit. It notes what was
  // proposed before changing it: tanks come as three-digit text, "001", although they were
  // registered as numbers.
  d.InformarVolumes = [&propostos](QWidget*, db::TClientDataSet& t) {
    for (t.First(); !t.Eof(); t.Next())
      propostos.push_back(t.FieldByName("NRTANQUE").AsString() + "=" + rtl::FloatToStr(t.FieldByName("QTD").AsFloat()));
    for (double litros : {6000.0, 4000.0}) {
      // Record numbers start at 1: 6000 goes to the first tank and 4000 to the second. A field can
      // be changed only between Edit and Post.
      t.SetRecNo(litros > 5000 ? 1 : 2);
      t.Edit();
      t.FieldByName("QTD").SetAsFloat(litros);
      t.Post();
    }
  };
  d.btnTanqueClick();
  EXPECT_EQ(propostos, (std::vector<std::string>{"001=0", "002=0"}));
  // The sizes are asserted before indexing, as a shorter vector would make the lines below read
  // past its end.
  ASSERT_EQ(imp.Tanque.size(), 2u);
  EXPECT_EQ(imp.Tanque[1].NRTANQUE, "002");
  EXPECT_DOUBLE_EQ(imp.Tanque[0].QTD, 6000);
  // The balance starts equal to the litres received, and the cost below is the item's unit price.
  EXPECT_DOUBLE_EQ(imp.Tanque[0].SALDO, 6000);
  EXPECT_DOUBLE_EQ(imp.Tanque[1].QTD, 4000);
  EXPECT_DOUBLE_EQ(imp.Tanque[1].CUSTO, 5.0);
  // Opened again, the rows typed are kept; a row deleted there is gone.
  d.InformarVolumes = [](QWidget*, db::TClientDataSet& t) {
    // Two rows are expected again, now taken from the import rather than proposed anew. Deleting
    // the last one, tank 002, must remove it from imp.Tanque and leave the 6000 litres of the
    // first as they were.
    EXPECT_EQ(t.RecordCount(), 2);
    t.Last();
    t.Delete();
  };
  d.btnTanqueClick();
  ASSERT_EQ(imp.Tanque.size(), 1u);
  EXPECT_DOUBLE_EQ(imp.Tanque[0].QTD, 6000);
}

// A fuel whose tank has no nozzle yet gets no tank proposed: the step says
// why and where to register the nozzles, and says nothing once they exist.
TEST_F(FormImportacaoTest, InformarTanqueDizQueOTanqueSemBicoNaoEOferecido) {
  // Set before the form is built; the tank button is expected to be visible right after show().
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET RAMO = 2");
  Inserir("PRODUTOS", {{"DESCRICAO", "GASOLINA ADITIVADA"}, {"TIPO", "2"}, {"UNIDADE", "LT"}, {"VALOR_VENDA", 6.9}});
  // The database numbers the product, so its ID is read back through the description, which no
  // other product of this test shares.
  const int gasolina = static_cast<int>(Inteiro("SELECT ID FROM PRODUTOS WHERE DESCRICAO = 'GASOLINA ADITIVADA'"));
  // No nozzle is inserted on purpose. The tanks of the base fixture all have one, so tank 4 is the
  // only one that can cause the notice.
  Inserir("TANQUES", {{"NRTANQUE", 4}, {"VOLUME", 15000.0}, {"ID_PRODUTO", gasolina}});
  TImportacaoNFe imp = Carregar(NotaDoFornecedor(806, [](nfe::TNFe& n) {
    ItemComprado(n, "GA", "GASOLINA ADITIVADA", 5000, 5.5, "6655");
    Fechar(n, {{"001", 27500}});
  }));
  TFormImportaProd d(Dm(), imp);
  d.show();
  EXPECT_TRUE(d.btnTanque->isVisible());
  // Nothing is associated yet, so there is no fuel to complain about; the notice appears with the
  // association below.
  EXPECT_FALSE(d.lblTanques->isVisible());
  d.EscolherProduto = [gasolina](QWidget*) { return TFormImportaProd::TEscolha{gasolina, {}, {}}; };
  // Finds the fuel by its description in column 2, so the test holds whichever of the two rows it
  // occupies.
  const int linha = d.gridItens->item(0, 2)->text() == QStringLiteral("GASOLINA ADITIVADA") ? 0 : 1;
  d.gridItens->setCurrentCell(linha, 0);
  QTest::mouseClick(d.btnAssociar, Qt::LeftButton);
  ASSERT_TRUE(d.lblTanques->isVisible());
  EXPECT_EQ(d.lblTanques->text(),
            QStringLiteral("GASOLINA ADITIVADA tem o tanque 004 sem bico cadastrado. O tanque do LMC é achado pelos "
                           "bicos: cadastre os bicos do tanque em Cadastros → Arvore do Posto para informá-lo nesta "
                           "nota."));
  // Registered while the screen is open. The next click must read the nozzles again, propose tank
  // 004 and hide the notice, without the item being associated a second time.
  Inserir("BICOS", {{"NRBICO", 4}, {"NRTANQUE", 4}, {"CODIGO", gasolina}});
  std::vector<std::string> propostos;
  d.InformarVolumes = [&propostos](QWidget*, db::TClientDataSet& t) {
    for (t.First(); !t.Eof(); t.Next()) propostos.push_back(t.FieldByName("NRTANQUE").AsString());
  };
  QTest::mouseClick(d.btnTanque, Qt::LeftButton);
  EXPECT_EQ(propostos, std::vector<std::string>{"004"});
  EXPECT_FALSE(d.lblTanques->isVisible());
}

// A cell of the grid typed as the user types it: F2, the text over the old
// one, Enter.
void DigitarNaCelula(QTableWidget& grade, int linha, int coluna, const QString& texto) {
  // Keyboard focus belongs to the active window, so the helper waits for it; otherwise
  // focusWidget() would not give the cell's editor. An ASSERT here leaves only this helper, not
  // the test that called it.
  grade.window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(grade.window()));
  grade.setFocus();
  grade.setCurrentCell(linha, coluna);
  QTest::keyClick(&grade, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "F2 opens the cell's editor";
  // Selects the old text so that the typing replaces it instead of being added to it.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, texto);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the editor's text is put in the cell
}

// The instalments show as money, and a value typed as the grid shows it
// ("1.234,56") is stored as typed; a text that is no amount is refused, not
// stored as 0. A due date that does not exist is refused as well, never
// left as the note brought it.
TEST_F(FormImportacaoTest, AsDuplicatasMostramEAceitamValoresComoODinheiro) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer telas;
  TImportacaoNFe imp = NotaComFiltro(805);
  Produtos(telas);
  std::string mostrado;
  // Filled inside the handler and checked after the wizard has closed, so one failure does not
  // leave the modal chain halfway.
  bool recusou = false, recusouData = false;
  telas.On<TFormImportatransportadora>([&](TFormImportatransportadora& d) {
    d.show();
    mostrado = d.gridDuplicatas->item(0, 2)->text().toStdString();
    // Put into the cell directly, without an editor, so the refusal has to come from the step's
    // own check when it is finished.
    d.gridDuplicatas->item(0, 2)->setText(QStringLiteral("cinquenta"));
    d.btnNext->click();
    // A refusal means both things: the dialog is still open, and the message names the instalment
    // and repeats the text. A message alone could come with a dialog that had already closed.
    recusou = d.isVisible() && mensagens.Saw("O valor da duplicata 001 não é um valor: \"cinquenta\". Informe-o como "
                                             "1.234,56.");
    // Here the dot separates thousands and the comma the cents: the stored value must be 1057.0,
    // not 1.057. The amount is corrected before the date is spoiled, so that the next click can
    // fail for the date alone.
    d.gridDuplicatas->item(0, 2)->setText(QStringLiteral("1.057,00"));
    DigitarNaCelula(*d.gridDuplicatas, 0, 1, QStringLiteral("31/02/2024"));
    d.btnNext->click();
    // The current column must be back at 1, the due date, so that the user lands on the cell to
    // correct.
    recusouData = d.isVisible() && mensagens.Saw("Data inválida: 31/02/2024") && d.gridDuplicatas->currentColumn() == 1;
    DigitarNaCelula(*d.gridDuplicatas, 0, 1, QStringLiteral("16/04/2024"));
    d.btnNext->click();
    return d.result();
  });
  TFormImportar passo(Dm(), imp);
  passo.show();
  passo.DtNota->setText(QStringLiteral("18/03/2024"));
  passo.btnNext->click();
  EXPECT_EQ(mostrado, "57,00");
  EXPECT_TRUE(recusou) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(passo.result(), QDialog::Accepted) << testing::PrintToString(mensagens.Texts());
  // No WHERE is needed, as the note has a single instalment.
  EXPECT_DOUBLE_EQ(Real("SELECT NVALOR FROM TNOTADUPLICATA"), 1057.0);
  EXPECT_TRUE(recusouData) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(Texto("SELECT DVENCIMENTO FROM TNOTADUPLICATA"), "16/04/2024");
}

// A distributor's delivery of diesel taken in through the three steps, the
// litres typed into the tanks' dialog: the stock of each item and the litres
// of each tank go up in the same import.
TEST_F(FormImportacaoTest, EntregaDeDieselSobeOEstoqueEOsTanques) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer telas;
  TImportacaoNFe imp = Carregar(NotaDoFornecedor(820, [](nfe::TNFe& n) {
    ItemComprado(n, "DS10", "OLEO DIESEL S10", 10000, 5.0, "6655");
    // Closed without instalments: this test is about stock and tanks only.
    Fechar(n);
  }));
  // Opened from inside the products step, so it runs nested in that handler. No InformarVolumes is
  // given here, which is why the real dialog appears.
  telas.On<fuel::TFormNotaTanque>([](fuel::TFormNotaTanque& d) {
    d.show();
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    d.GridTanques->setFocus();
    // From a row's tank to its "Volume Recebido (LT)", the litres typed:
    // the first key opens the cell's editor, which takes the others.
    const auto volume = [&d](const std::string& litros) {
      QTest::keyClick(d.GridTanques, Qt::Key_Tab);
      QTest::keyClicks(d.GridTanques, QString::fromStdString(litros.substr(0, 1)));
      QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(litros.substr(1)));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    QTest::keyClick(d.GridTanques, Qt::Key_Home, Qt::ControlModifier);  // tank 001
    volume("6000");
    QTest::keyClick(d.GridTanques, Qt::Key_Down);
    // After the first volume the cursor is in the volume column; going down and left brings it to
    // tank 002, where the helper has to start.
    QTest::keyClick(d.GridTanques, Qt::Key_Left);  // tank 002
    volume("4000");
    QTest::mouseClick(d.btnGravar, Qt::LeftButton);
    return d.result();
  });
  telas.On<TFormImportaProd>([](TFormImportaProd& d) {
    d.show();
    int escolha = 0;
    // The picker is asked once per row, in the order of the loop below: the first answer is the
    // lubricant and the second the diesel. Changing the order of the rows would swap the products.
    d.EscolherProduto = [&escolha](QWidget*) {
      return TFormImportaProd::TEscolha{escolha++ == 0 ? invoicing_test::kOleo : invoicing_test::kDieselS10, {}, {}};
    };
    for (int linha : {0, 1}) {
      d.gridItens->setCurrentCell(linha, 0);
      QTest::mouseClick(d.btnAssociar, Qt::LeftButton);
    }
    // Comes after the association, because the tanks offered are those of the associated fuel, and
    // before the next step, because the litres have to be in the import when it is written.
    QTest::mouseClick(d.btnTanque, Qt::LeftButton);
    QTest::mouseClick(d.btnNext, Qt::LeftButton);
    return d.result();
  });
  telas.On<TFormImportatransportadora>([](TFormImportatransportadora& d) {
    d.show();
    QTest::mouseClick(d.btnNext, Qt::LeftButton);
    return d.result();
  });
  TFormImportar passo(Dm(), imp);
  passo.show();
  // Emptied first so that the typed date does not mix with the one already in the box.
  passo.DtNota->clear();
  QTest::keyClicks(passo.DtNota, "18/03/2024");
  QTest::mouseClick(passo.btnNext, Qt::LeftButton);
  ASSERT_EQ(passo.result(), QDialog::Accepted) << testing::PrintToString(mensagens.Texts());
  EXPECT_TRUE(mensagens.Saw("Importação concluída com sucesso."));
  // 6000 and 4000 litres make up exactly the 10000 of the diesel item.
  EXPECT_DOUBLE_EQ(Real("SELECT SUM(QTD) FROM TNOTATANQUE"), 10000);
  // 10000 of these litres come from this note; the other 100 were in stock before it.
  EXPECT_DOUBLE_EQ(Real("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 20"), 10100);
  EXPECT_DOUBLE_EQ(Real("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 10"), 102);
  EXPECT_DOUBLE_EQ(Real("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = 1"), 6000);
  EXPECT_DOUBLE_EQ(Real("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = 2"), 4000);
  // Gasoline is not in the note. Its tank stays NULL, not 0, which shows that the import did not
  // touch the row.
  EXPECT_TRUE(Conn().ExecScalar("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = 3").IsNull());
}

// An import is written whole or not at all: when the instalments cannot be stored, the note must
// not remain either, and the user keeps the last step open to try again.
TEST_F(FormImportacaoTest, GravacaoQueFalhaMantemOAssistenteAberto) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer telas;
  TImportacaoNFe imp = NotaComFiltro(802);
  Produtos(telas);
  // Works because NotaComFiltro has an instalment; for a note without any, nothing would be
  // inserted into this table and the import would succeed.
  RecusarInsercao("TNOTADUPLICATA");
  int tentativas = 0;
  telas.On<TFormImportatransportadora>([&](TFormImportatransportadora& d) {
    d.show();
    d.btnNext->click();
    // Counts the visits to the last step. Without it the test could pass with the step never
    // reached, as the check inside the handler would simply not run.
    ++tentativas;
    EXPECT_TRUE(d.isVisible()) << "stays open after the failure";
    return d.result();
  });
  TFormImportar passo(Dm(), imp);
  passo.show();
  passo.DtNota->setText(QStringLiteral("18/03/2024"));
  passo.btnNext->click();
  EXPECT_EQ(tentativas, 1);
  EXPECT_NE(passo.result(), QDialog::Accepted);
  ASSERT_FALSE(mensagens.Texts().empty());
  // rfind with position 0 compares only the start of the text; what follows the prefix is the
  // reason of the failure and is left open.
  EXPECT_EQ(mensagens.Texts().back().rfind("Erro ao importar a nota: ", 0), 0u) << mensagens.Texts().back();
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TNOTA"), 0);
}

// Four notes, of which each mode may offer one. Note 1 is inbound without protocol and fits the
// substitution; 2 has a protocol, 3 is outbound, and 4 is outbound with a warranty date, which
// only the warranty mode lists.
TEST_F(FormImportacaoTest, SeletorDeNotasSoOfereceEntradasSemProtocoloParaSubstituir) {
  testing_ui::MessageRecorder mensagens;
  Nota(1, invoicing_test::kEmpresaPR, {{"CTIPONFE", "2"}});
  Nota(2, invoicing_test::kEmpresaPR, {{"CTIPONFE", "2"}, {"CPROTOCOLO", "135240000000002"}});
  Nota(3, invoicing_test::kEmpresaPR, {{"CTIPONFE", "1"}});
  Nota(4, invoicing_test::kEmpresaPR, {{"CTIPONFE", "1"}, {"DTGARANTIA_ENVIO", rtl::TDateTime::EncodeDate(2024, 2, 1)}});
  // Walks the list and collects the handles in its order, so that each comparison also fails on an
  // extra row.
  const auto lista = [](TFormAssociaNota& d) {
    std::vector<int> r;
    for (d.Lista().First(); !d.Lista().Eof(); d.Lista().Next())
      r.push_back(static_cast<int>(d.Lista().FieldByName("HANDLE").AsInteger()));
    return r;
  };
  TFormAssociaNota substituir(Dm());
  substituir.DefinirModo(TFormAssociaNota::TModo::Substituicao);
  // Nothing was searched yet, so there is no row to choose; the button has to say so rather than
  // return a handle.
  substituir.btnImportarClick();
  EXPECT_TRUE(mensagens.Saw("Favor escolher uma Nota."));
  substituir.btnPesquisaClick();
  EXPECT_EQ(lista(substituir), std::vector<int>{1});
  substituir.btnImportarClick();
  EXPECT_EQ(substituir.HandleEscolhido(), 1);

  TFormAssociaNota garantia(Dm());
  garantia.DefinirModo(TFormAssociaNota::TModo::Garantia);
  // In this mode the situation is fixed, so its filter cannot be changed.
  EXPECT_FALSE(garantia.Situacao->isEnabled());
  garantia.btnPesquisaClick();
  EXPECT_EQ(lista(garantia), std::vector<int>{4});
}

// Puts the manifest screen in front of a local server that plays the tax authority. The order
// matters in each test: documents are queued and the session set first, because showing the screen
// with ServidorNfe on already downloads.
class FormTelaManifestoTest : public CompraTest {
protected:
  void SetUp() override {
    testing_ui::App();
    CompraTest::SetUp();
    // GTEST_SKIP also returns from SetUp, so the lines below do not run and the test body is not
    // executed.
    if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
    // Points the component at the test server's addresses. The CA of the test chain goes with
    // them, for the connection to that server to be accepted.
    NFE().FiscNFe1.Configuracoes().WebServices().Params = sefaz_.Servicos("NFe_SP_H");
    NFE().FiscNFe1.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
  }
  // A new fixture object is made for every test, so queued documents and the request count never
  // carry over to another one.
  testing_sefaz::TServidorSefaz sefaz_;
};

// A plain TEST: the picture depends on three strings and needs neither database nor screen. The
// last two cases show that the texts must agree: a protocol without type and status gives no
// picture, and neither does type 2 with the status of type 1.
TEST(FiguraManifestoTest, TheLastMatchingRuleGivesThePicture) {
  struct Caso {
    const char *tipo, *status, *protocolo;
    TFiguraManifesto figura;
  };
  for (const Caso& c : {Caso{"", "", "", TFiguraManifesto::NaoManifestada},
                        Caso{"1", "MANIFESTADO", "", TFiguraManifesto::Manifestada},
                        Caso{"2", "CIENTE", "135260000000001", TFiguraManifesto::Ciente},
                        Caso{"3", "DESCONHECIDO", "", TFiguraManifesto::Desconhecida},
                        Caso{"4", "NAO REALIZADO", "", TFiguraManifesto::NaoRealizada},
                        Caso{"", "", "135260000000001", TFiguraManifesto::Nenhuma},
                        Caso{"2", "MANIFESTADO", "", TFiguraManifesto::Nenhuma}})
    EXPECT_EQ(FiguraManifesto(c.tipo, c.status, c.protocolo), c.figura) << c.tipo << " " << c.status;
}

// Takes one downloaded note through its life on the screen: listed as not manifested, found by the
// filters, manifested, and then imported from the XML stored at the download.
TEST_F(FormTelaManifestoTest, FiltrosEventosEImportacaoDoXMLGuardado) {
  testing_ui::MessageRecorder mensagens;
  const std::string xml = NotaDoFornecedor(901);
  // The element comes with its tags: "<chNFe>" takes 7 characters and the 44 digits of the key
  // follow.
  const std::string chave = nfe::ElementoXML(xml, "chNFe").substr(7, 44);
  sefaz_.Distribuir("000000000000001", "procNFe_v4.00.xsd", nfe::RetirarDeclaracaoXML(xml));
  NFE().ServidorNfe = true;
  TFormTelaManifesto tela(Dm(), NFE());
  tela.show();
  ASSERT_EQ(tela.TManifesto().RecordCount(), 1) << testing::PrintToString(mensagens.Texts());
  // The note is still not manifested, and only after the event below does the button become
  // enabled.
  EXPECT_FALSE(tela.btnImportar->isEnabled());
  TCartaoManifesto cartao = CartaoManifesto(tela.TManifesto(), 0);
  // Number and series are padded with zeros, to nine and three digits.
  EXPECT_EQ(cartao.Numero, "NF: 000000901 - SR: 001");
  EXPECT_EQ(cartao.Chave, chave);
  EXPECT_EQ(cartao.Cnpj, "11.444.777/0001-61");
  EXPECT_EQ(cartao.Figura, TFiguraManifesto::NaoManifestada);
  EXPECT_FALSE(cartao.Importada);  // orange stripe
  // Money with three places, and the 44-digit key whole on its line, in the view's own font.
  EXPECT_EQ(cartao.Valor, "R$ 21,000");
  Conn().ExecSQL("UPDATE TMANIFESTO SET VALOR = 12345.67");  // the column keeps cents
  // The update went past the screen, so the list has to be filtered again before it shows the new
  // amount.
  tela.FiltrarManifestos(0);
  ASSERT_EQ(tela.TManifesto().RecordCount(), 1);
  EXPECT_EQ(CartaoManifesto(tela.TManifesto(), 0).Valor, "R$ 12.345,670");
  const QString textoChave = QString::fromStdString(cartao.Chave);
  const std::vector<QRect> areas = AreasDoCartao(tela.DBCtrlGrid1->visualRect(tela.DBCtrlGrid1->model()->index(0, 0)));
  // Asserted because the key's area is then taken by its index, 3.
  ASSERT_EQ(areas.size(), 8u);
  const QFont fonteChave = FonteQueCabe(tela.DBCtrlGrid1->font(), textoChave, areas[3].width());
  EXPECT_LE(QFontMetrics(fonteChave).horizontalAdvance(textoChave), areas[3].width());
  EXPECT_EQ(fonteChave.pointSizeF(), tela.DBCtrlGrid1->font().pointSizeF()) << "the key fits without shrinking";
  // A double click and Ctrl+P copy the key.
  tela.DBCtrlGrid1->CopiarChave(false);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), chave);
  EXPECT_TRUE(mensagens.Saw("Chave da Nota NF: 000000901 - SR: 001 Copiada com Sucesso"));
  // Emptied so that the second check proves the copy made by Ctrl+P and not what CopiarChave left
  // there.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(tela.DBCtrlGrid1, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), chave);
  EXPECT_TRUE(mensagens.Saw("Chave da Nota 000000901 Copiada com Sucesso"));
  EXPECT_EQ(mensagens.KindOf("Chave da Nota 000000901 Copiada com Sucesso"), core::MessConfirma);
  // Only "Não Manifestadas" ignores the period; the note was issued in 2024.
  tela.FiltrarManifestos(2);
  EXPECT_EQ(tela.TManifesto().RecordCount(), 0);
  // The same box takes a number, even with spaces around it, or the whole key; both have to find
  // the note.
  tela.editChaveNumero->setText(QStringLiteral(" 901 "));
  tela.FiltrarManifestos(0);
  EXPECT_EQ(tela.TManifesto().RecordCount(), 1);
  tela.editChaveNumero->setText(QString::fromStdString(chave));
  tela.FiltrarManifestos(0);
  EXPECT_EQ(tela.TManifesto().RecordCount(), 1);

  // The answer is queued before the click, since the question is asked during it.
  mensagens.Script({0});  // "SIM"
  tela.btnManifestar->click();
  EXPECT_TRUE(mensagens.Saw("Deseja Enviar o Evento?"));
  EXPECT_EQ(Texto("SELECT STATUS FROM TMANIFESTO"), "MANIFESTADO");
  EXPECT_EQ(Texto("SELECT FLAG_MANIFESTO FROM TMANIFESTO"), "N");
  // Manifested notes are filtered by the period, and without an earlier start this one from 2024
  // would not be listed.
  tela.dtInicio->setDate(QDate(2024, 1, 1));
  tela.FiltrarManifestos(1);
  ASSERT_EQ(tela.TManifesto().RecordCount(), 1);
  EXPECT_TRUE(tela.btnImportar->isEnabled());
  EXPECT_EQ(CartaoManifesto(tela.TManifesto(), 0).Figura, TFiguraManifesto::Manifestada);

  std::vector<int> importadas;
  // Takes the place of the wizard and receives the import already read from the stored XML; the
  // number proves that it was the right note.
  tela.Importar = [&](QWidget*, TImportacaoNFe& imp) { importadas.push_back(imp.Emitente.nNF); };
  tela.btnImportar->click();
  EXPECT_EQ(importadas, std::vector<int>{901});
}

// F10 typed on the screen asks the distribution for the service's last NSU
// (the forced NSU update); the screen gets the key as its virtual-key code.
TEST_F(FormTelaManifestoTest, F10AsksTheServiceForItsLastNsu) {
  testing_ui::MessageRecorder mensagens;
  NFE().ServidorNfe = true;
  TFormTelaManifesto tela(Dm(), NFE());
  tela.show();
  // Counted after show(), which may have sent requests of its own; only the one caused by the key
  // must be added.
  const int antes = sefaz_.Pedidos();
  QTest::keyClick(&tela, Qt::Key_F10);
  EXPECT_EQ(sefaz_.Pedidos(), antes + 1) << testing::PrintToString(mensagens.Texts());
  EXPECT_NE(sefaz_.UltimoPedido().find("<distDFeInt"), std::string::npos) << sefaz_.UltimoPedido();
}

// In a database of two companies the screen asks the distribution for the
// notes of the logged company, not of the first one.
TEST_F(FormTelaManifestoTest, TheNotesAskedForAreTheLoggedCompanys) {
  testing_ui::MessageRecorder mensagens;
  Inserir("CONTRIBUINTE", {{"ID", 2}, {"RAZAOSOCIAL", "FILIAL PR LTDA"}, {"CNPJ", "11222333000181"}, {"UF", "PR"},
                           {"CORGAO", "41"}});
  // Set before the form is created, as the request checked below is the one that showing it sends.
  Dm().FEmpresa = 2;
  NFE().ServidorNfe = true;
  TFormTelaManifesto tela(Dm(), NFE());
  tela.show();
  const std::string pedido = sefaz_.UltimoPedido();
  // Number and state code must both come from company 2: its CNPJ and its CORGAO, 41. Mixing one
  // of them with the first company's data would fail here.
  EXPECT_NE(pedido.find("<CNPJ>11222333000181</CNPJ>"), std::string::npos) << pedido;
  EXPECT_NE(pedido.find("<cUFAutor>41</cUFAutor>"), std::string::npos) << pedido;
}

// Each event is a function of the profile: refused, the login names it and
// nothing goes out; allowed, the event goes out with no question of rights
// and the function log tells who, where, which note and how it ended.
TEST_F(FormTelaManifestoTest, EventsAreFunctionsOfTheProfileAndAreLogged) {
  testing_ui::MessageRecorder mensagens;
  sefaz_.Distribuir("000000000000001", "procNFe_v4.00.xsd", nfe::RetirarDeclaracaoXML(NotaDoFornecedor(901)));
  NFE().ServidorNfe = true;
  // The profile gets a single function, so one button of the same screen is allowed and its
  // neighbour refused.
  testing_telas::NovoPerfil(Conn(), 2, "COMPRAS", {TFormTelaManifesto::kTagCiencia});
  Dm().xPerfil = 2;
  Dm().vNomeEstacao = "ESCRITORIO";
  testing_ui::ModalAnswerer modais;
  std::vector<std::string> avisos;
  // Plays a user who gives up at the login, and keeps the notice of each one that opens; the size
  // of the list tells how often rights were asked for.
  modais.On<core::TFormLogin>([&avisos](core::TFormLogin& login) {
    avisos.push_back(testing_telas::AvisoDeLiberacao(login));
    return static_cast<int>(QDialog::Rejected);
  });
  TFormTelaManifesto tela(Dm(), NFE());
  tela.show();
  ASSERT_EQ(tela.TManifesto().RecordCount(), 1) << testing::PrintToString(mensagens.Texts());

  QTest::mouseClick(tela.btnManifestar, Qt::LeftButton);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("\"Manifestar\""), std::string::npos) << avisos[0];
  // Rights are checked before the confirmation: a refused user is not even asked whether to send.
  // The status read next is NULL or empty while no event was stored, and COALESCE makes both
  // compare equal.
  EXPECT_FALSE(mensagens.Saw("Deseja Enviar o Evento?"));
  EXPECT_EQ(Texto("SELECT COALESCE(STATUS, '') FROM TMANIFESTO"), "");

  mensagens.Script({0});  // "SIM"
  QTest::mouseClick(tela.btnCiencia, Qt::LeftButton);
  // Still the one login of the refused button, so the permitted event asked for none.
  EXPECT_EQ(avisos.size(), 1u);
  EXPECT_EQ(Texto("SELECT STATUS FROM TMANIFESTO"), "CIENTE");
  // Read by the function's tag, so one line here means one event logged for this button.
  const std::vector<std::string> log = testing_telas::LinhasDoLog(Audit(), TFormTelaManifesto::kTagCiencia);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("MANIFESTO DO DESTINATÁRIO: NF-e nº 000000901 chave ", 0), 0u) << log[0];
  EXPECT_NE(log[0].find("(CIENTE) - ESTAÇÃO ESCRITORIO - REGISTRADO: 135"), std::string::npos) << log[0];
}

// Laid out like the other screens: margins around the body, labels apart
// from their editors, buttons apart from each other, calendar date editors.
TEST_F(FormTelaManifestoTest, TheScreenHasMarginsSpacingAndCalendarDates) {
  // ServidorNfe is not set: this test only measures the layout and needs no documents.
  TFormTelaManifesto tela(Dm(), NFE());
  tela.show();
  QApplication::processEvents();
  for (QDateEdit* d : {static_cast<QDateEdit*>(tela.dtInicio), static_cast<QDateEdit*>(tela.dtFinal)}) {
    EXPECT_TRUE(d->calendarPopup()) << d->objectName().toStdString();
    EXPECT_EQ(d->displayFormat(), QStringLiteral("dd/MM/yyyy"));
  }
  // Rectangles in window coordinates, so that widgets with different parents can be compared.
  const auto caixa = [&tela](QWidget* w) { return QRect(w->mapTo(&tela, QPoint(0, 0)), w->size()); };
  QLabel* periodo = nullptr;
  for (QLabel* l : tela.findChildren<QLabel*>())
    if (l->text() == QStringLiteral("Filtro pelo período:")) periodo = l;
  ASSERT_NE(periodo, nullptr);
  EXPECT_GE(caixa(periodo).left(), 8) << "no margin at the left edge";
  // QRect::right() is the last pixel inside, not the one after it. A label from x 10 with width
  // 100 has right() 109, and a date starting at 114 passes with four free pixels between them.
  EXPECT_GE(caixa(tela.dtInicio).left() - caixa(periodo).right(), 5) << "the label touches the date";
  const std::vector<QPushButton*> linhas[] = {
      {tela.btnNaoManifestadas, tela.btnFManifestadas, tela.btnFCientes, tela.btnFDesconhecidas,
       tela.btnFNaoRealizadas},
      {tela.btnManifestar, tela.btnCiencia, tela.btnDesconhece, tela.btnNaoRalizado}};
  // Starts at 1 to compare each button with the one to its left; the two rows are measured apart.
  for (const auto& botoes : linhas)
    for (std::size_t i = 1; i < botoes.size(); ++i)
      EXPECT_GE(caixa(botoes[i]).left() - caixa(botoes[i - 1]).right(), 5)
          << botoes[i - 1]->text().toStdString() << " glued to " << botoes[i]->text().toStdString();
  EXPECT_GE(tela.height() - caixa(tela.btnManifestar).bottom(), 8) << "no margin at the bottom";
}

// A document of the batch that cannot be read is named with its reason when
// the screen downloads; the others are stored and listed.
TEST_F(FormTelaManifestoTest, DocumentoIlegivelDoLoteEAvisadoComOMotivo) {
  testing_ui::MessageRecorder mensagens;
  // Only the number changes between calls, which is enough to give each summary a key of its own.
  const auto chave = [](int nNF) {
    return nfe::MontarChaveAcesso(35, 1, nNF, 1, 12345678, 55, rtl::TDateTime::EncodeDateTime(2024, 5, 1, 10, 0, 0),
                                  kFornecedor);
  };
  sefaz_.Distribuir("000000000000001", "resNFe_v1.01.xsd", ResumoDoFornecedor(chave(71)));
  // Well-formed XML whose amount is too large to be read, so only this field fails. It stands
  // between two good ones on purpose: the third must be stored even after the second was refused.
  sefaz_.Distribuir("000000000000002", "resNFe_v1.01.xsd", ResumoDoFornecedor(chave(72), "99999999999999999999.00"));
  sefaz_.Distribuir("000000000000003", "resNFe_v1.01.xsd", ResumoDoFornecedor(chave(73)));
  NFE().ServidorNfe = true;
  TFormTelaManifesto tela(Dm(), NFE());
  tela.show();
  EXPECT_EQ(tela.TManifesto().RecordCount(), 2);
  // The refused document leaves no row at all, not one with an empty amount.
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TMANIFESTO WHERE CHAVE = '" + chave(72) + "'"), 0);
  const auto& vistas = mensagens.Messages();
  // Searched by its text, because other messages may come before or after it.
  const auto aviso = std::find_if(vistas.begin(), vistas.end(), [](const ui::MessageRequest& m) {
    return m.text.find("não puderam ser lidos") != std::string::npos;
  });
  ASSERT_NE(aviso, vistas.end()) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(aviso->kind, core::MessAtencao);
  // The notice must name the document and the field at fault, and below it must not name the two
  // that were stored.
  EXPECT_NE(aviso->text.find("NSU 000000000000002"), std::string::npos) << aviso->text;
  EXPECT_NE(aviso->text.find("vNF"), std::string::npos) << aviso->text;
  EXPECT_EQ(aviso->text.find("NSU 000000000000001"), std::string::npos) << aviso->text;
  EXPECT_EQ(aviso->text.find("NSU 000000000000003"), std::string::npos) << aviso->text;
}

}  // namespace
