// Returns: the bound of what a line can still give back (twice on one line,
// and against another station), the stock and the sold lines after a return,
// an NFC-e line of a variant, a write failure that leaves nothing, the credit
// note paying a later closing, and the return screen with its printed note
// read back from PDF.

#include <gtest/gtest.h>

#include <QApplication>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <deque>

#include "core/screens/base/FormPesquisaPadrao.h"
#include "platform/report/PdfExport.h"
#include "platform/ui/DataSetModel.h"
#include "sales/CalculosPedido.h"
#include "sales/Devolucao.h"
#include "sales/FechamentoPedido.h"
#include "sales/screens/FormConfirmaPedido.h"
#include "sales/screens/FormConsultaPedido.h"
#include "sales/screens/FormTroca.h"
#include "sales/tests/PedidoFixture.h"
#include "sales/tests/RespostasEntrada.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::Currency;

// Exercises returns from loading a paid sale to spending the credit it grants. A test creates a
// pre-sale or an NFC-e, loads it into the data module's Item list, lowers the quantity there and
// saves with GravarDevolucao; stock, sold lines and credit notes are then read back by SQL. Item
// is shared state: each load fills it again and saving works from what it holds, so a sale has to
// be loaded before its return is saved. The screen tests drive the same path through TFormTroca
// and the credit note dialog.
class DevolucaoTest : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    produto_ = NovoProduto("CAMISETA", 10);  // stock 10
    cliente_ = NovoCliente("ANA LIMA");
  }

  // A paid pre-sale of 5 units at 10,00 with 5,00 of discount on the line.
  long long VendaPaga() {
    db::TClientDataSet& itens = Pedido().cdsItem;
    // The item list is shared and some tests create several sales, so lines left from the previous
    // one must go first.
    itens.EmptyDataSet();
    NovaLinha(itens, 1, produto_, 5, 10);
    sales::TCabecalhoPedido c;
    c.TipoPedido = "P";
    c.Cliente = cliente_;
    const long long id = sales::GravarPedido(Pedido(), c, itens);
    // Written into the saved row directly: 5,00 over 5 units is 1,00 a unit, so each returned unit
    // is worth 9,00.
    Conn().ExecSQL("UPDATE QX_PEDIDO_ITEM SET DESCONTO = 5 WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", id}});
    // The payment date is what makes the sale returnable; CarregarVendaPedido does not find an
    // order without it.
    Conn().ExecSQL("UPDATE QX_PEDIDO SET DATA_PAG = CURRENT_TIMESTAMP WHERE ID = :ID AND TIPO_PEDIDO = 'P'",
                   {{"ID", id}});
    return id;
  }

  // An NFC-e (number 77, series 1) of one line of `qtd` of the variant "M".
  void CupomDaVariante(double qtd) {
    // The variant has its own stock of 4 beside the product's 10, so a test can tell which of the
    // two was raised or recorded.
    Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, ESTOQUE) VALUES (:P, 'M', 4)", {{"P", produto_}});
    Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, NUMERONFCE, SERIENFCE) VALUES (501, 'NFCE1', 77, 1)");
    Conn().ExecSQL("INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, DESCRICAO, GRADE, QTD, VALOR, CANCELADO) "
                   "VALUES (501, 'NFCE1', 1, :P, 'CAMISETA M', 'M', :Q, 20, 'N')",
                   {{"P", produto_}, {"Q", qtd}});
  }

  // Edits the current line as the grid would, which also recalculates its TOTAL. A quantity above
  // what is left throws out of here, and the caller then has to Cancel the pending edit.
  void Quantidade(double qtd) {
    db::TClientDataSet& item = Pedido().Item;
    item.Edit();
    item.FieldByName("QTD").SetAsFloat(qtd);
    item.Post();
  }
  // The product's own stock; a variant's is kept in PRODUTOS_GRADE and read separately.
  double Estoque() { return Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :P", {{"P", produto_}}).AsFloat(); }

  long long produto_ = 0, cliente_ = 0;
};

TEST_F(DevolucaoTest, ALineGivesBackNoMoreThanSoldLessReturnedAndTheStockComesBack) {
  const long long id = VendaPaga();
  db::TClientDataSet& item = Pedido().Item;
  // The result tells whether the sale was found, not how many lines it has: it is still 1 at the
  // end of this test, when nothing is left to list.
  ASSERT_EQ(sales::CarregarVendaPedido(Pedido(), id, "P"), 1);
  ASSERT_EQ(item.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(item.FieldByName("QTD").AsFloat(), 5);
  EXPECT_EQ(item.FieldByName("TOTAL").AsCurrency(), Currency::FromDouble(45));
  Quantidade(2);
  EXPECT_EQ(item.FieldByName("TOTAL").AsCurrency(), Currency::FromDouble(18));  // 2 x 10,00 less 2 x 1,00
  const std::int64_t nota = sales::GravarDevolucao(Pedido(), cliente_, Currency::FromDouble(18));
  // Saving writes the new note's number back into the loaded lines.
  EXPECT_EQ(item.FieldByName("ID").AsInteger(), nota);
  EXPECT_DOUBLE_EQ(Estoque(), 12);
  const db::TParamValues linha = {{"ID", id}};
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD_DEVOLUCAO FROM QX_PEDIDO_ITEM WHERE ID = :ID", linha).AsFloat(), 2);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_DEVOLUCAO FROM QX_PEDIDO_ITEM WHERE ID = :ID", linha).AsFloat(), 18);
  // ESTOQUE_I keeps the stock from before the return, 10, while the product itself now stands at
  // 12.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE_I FROM QX_PEDIDO_ITEM WHERE ID = :ID", linha).AsFloat(), 10);
  EXPECT_EQ(Valor("SELECT ID_USUARIO_DEV FROM QX_PEDIDO_ITEM WHERE ID = :ID", linha).AsInteger(), kCaixa);
  const db::TParamValues credito = {{"N", nota}};
  EXPECT_EQ(Valor("SELECT ID_CLIENTE FROM NOTA_CREDITO WHERE ID = :N", credito).AsInteger(), cliente_);
  EXPECT_EQ(Valor("SELECT ID_PEDIDO FROM NOTA_CREDITO WHERE ID = :N", credito).AsInteger(), id);
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM NOTA_CREDITO WHERE ID = :N", credito).AsFloat(), 18);
  // A note from a pre-sale points to the order through ID_PEDIDO and leaves COO null; one from an
  // NFC-e carries its COO.
  EXPECT_TRUE(Valor("SELECT COO FROM NOTA_CREDITO WHERE ID = :N", credito).IsNull());

  // The second return of the line: 3 are left, 4 is refused.
  ASSERT_EQ(sales::CarregarVendaPedido(Pedido(), id, "P"), 1);
  EXPECT_DOUBLE_EQ(item.FieldByName("QTD").AsFloat(), 3);
  EXPECT_THROW(Quantidade(4), sales::EQuantidadeDevolvida);
  item.Cancel();
  Quantidade(3);
  // Customer 0 means a return without a customer and is stored as null. The amount is the 3
  // remaining units at 9,00.
  sales::GravarDevolucao(Pedido(), 0, Currency::FromDouble(27));
  EXPECT_DOUBLE_EQ(Estoque(), 15);
  EXPECT_TRUE(Valor("SELECT ID_CLIENTE FROM NOTA_CREDITO ORDER BY ID DESC").IsNull());

  // All returned: the sale is found, with nothing left to list.
  EXPECT_EQ(sales::CarregarVendaPedido(Pedido(), id, "P"), 1);
  EXPECT_EQ(item.RecordCount(), 0);
  // An unpaid order is not found, and the list stays as it was.
  EXPECT_EQ(sales::CarregarVendaPedido(Pedido(), SalvarPedido("P", produto_, 10), "P"), 0);
}

TEST_F(DevolucaoTest, AReturnSavedMeanwhileOnAnotherStationRefusesTheSecond) {
  const long long id = VendaPaga();
  ASSERT_EQ(sales::CarregarVendaPedido(Pedido(), id, "P"), 1);
  TEstacao outra = NovaEstacao();
  // Both stations load the same 5 units before either saves, so both lists look valid. Only a
  // check against the database during saving can refuse the second.
  ASSERT_EQ(sales::CarregarVendaPedido(*outra.pedido, id, "P"), 1);
  sales::GravarDevolucao(*outra.pedido, cliente_, Currency::FromDouble(45));
  EXPECT_THROW(sales::GravarDevolucao(Pedido(), cliente_, Currency::FromDouble(45)), sales::ERecusaDevolucao);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM NOTA_CREDITO"), 1);
  // 10 + 5: the refused return must not raise the stock again.
  EXPECT_DOUBLE_EQ(Estoque(), 15);
}

TEST_F(DevolucaoTest, AnNfceLineOfAVariantRaisesBothStocksAndAFailureLeavesNothing) {
  CupomDaVariante(3);
  db::TClientDataSet& item = Pedido().Item;
  ASSERT_EQ(sales::CarregarVendaNFCe(Pedido(), 77, 1), 1);
  EXPECT_EQ(item.FieldByName("ID_GRADE").AsString(), "M");
  EXPECT_EQ(item.FieldByName("COO").AsInteger(), 501);
  Quantidade(1);

  // Makes the insert of the returned coupon line fail, so that saving breaks partway. Neither the
  // credit note nor a raised stock may remain afterwards.
  RecusarInsercao("CF_CUPOM_ITEM_DEV");
  EXPECT_ANY_THROW(sales::GravarDevolucao(Pedido(), 0, Currency::FromDouble(20)));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM NOTA_CREDITO"), 0);
  EXPECT_DOUBLE_EQ(Estoque(), 10);
}

TEST_F(DevolucaoTest, AnNfceLineIsReturnedTwiceUpToItsQuantity) {
  CupomDaVariante(3);
  db::TClientDataSet& item = Pedido().Item;
  ASSERT_EQ(sales::CarregarVendaNFCe(Pedido(), 77, 1), 1);
  Quantidade(1);
  const std::int64_t nota = sales::GravarDevolucao(Pedido(), 0, Currency::FromDouble(20));
  EXPECT_DOUBLE_EQ(Estoque(), 11);
  // One returned unit raises both stocks, the product's from 10 to 11 and the variant's from 4 to
  // 5.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :P", {{"P", produto_}}).AsFloat(), 5);
  // For a variant the earlier stock recorded is the variant's 4, not the product's 10.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE_I FROM CF_CUPOM_ITEM_DEV WHERE COO = 501").AsFloat(), 4);
  EXPECT_EQ(Valor("SELECT COO FROM NOTA_CREDITO WHERE ID = :N", {{"N", nota}}).AsInteger(), 501);

  ASSERT_EQ(sales::CarregarVendaNFCe(Pedido(), 77, 1), 1);
  EXPECT_DOUBLE_EQ(item.FieldByName("QTD").AsFloat(), 2);
  EXPECT_THROW(Quantidade(3), sales::EQuantidadeDevolvida);
  item.Cancel();
  sales::GravarDevolucao(Pedido(), 0, Currency::FromDouble(40));
  // Returns of the same coupon line accumulate: 1 from the first and 2 from the second make 3,
  // which is all that was sold.
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD_DEVOLUCAO FROM CF_CUPOM_ITEM_DEV WHERE COO = 501").AsFloat(), 3);
  EXPECT_EQ(sales::CarregarVendaNFCe(Pedido(), 77, 1), 1);
  EXPECT_EQ(item.RecordCount(), 0);
  EXPECT_EQ(sales::CarregarVendaNFCe(Pedido(), 78, 1), 0);
}

// Adds to the returns data what the screens need: a running application and prepared answers for
// the modal dialogs, which would otherwise wait for a user.
class FormTrocaTest : public DevolucaoTest {
protected:
  void SetUp() override {
    DevolucaoTest::SetUp();
    testing_ui::App();
    // Connects both members to the input box: what a test puts into textos_ is what the next box
    // receives as typed text.
    ResponderEntradas(respostas_, textos_);
  }
  testing_ui::ModalAnswerer respostas_;
  std::deque<std::string> textos_;
};

// The returns screen's fields and buttons keep a margin from its frame.
TEST_F(FormTrocaTest, TheFieldsKeepAMarginFromTheFrame) {
  sales::TFormTroca troca(Dm(), Pedido());
  troca.show();
  // Lets the layout settle first, since positions measured before that would not be the shown
  // ones.
  QApplication::processEvents();
  testing_ui::EsperaDentroDaMoldura(troca, {troca.pNumero, troca.BtnPesquisar, troca.EditCliente, troca.Grid,
                                            troca.btnExportar, troca.btnFechar});
  // mapTo gives the position relative to the screen itself, however deeply the field is nested in
  // panels.
  EXPECT_GE(troca.pNumero->mapTo(&troca, QPoint(0, 0)).x(), 8);
}

TEST_F(FormTrocaTest, TheDeskOpensTheReturnThatSavesOnYesAndPrintsTheCreditGranted) {
  testing_ui::MessageRecorder mensagens;
  Permitir(PerfilCaixa(), 72);
  const long long id = VendaPaga();
  const std::string pdf = TempFolder() + "/troca.pdf";
  // Counts the openings, because the expectations inside the handler would simply not run if F7
  // opened nothing, and the test would pass.
  int aberturas = 0;
  // Runs while the desk is blocked in the modal return screen, in the user's place. All steps
  // below therefore happen inside the FormKeyDown call near the end.
  respostas_.On<sales::TFormTroca>([&](sales::TFormTroca& troca) {
    ++aberturas;
    troca.show();
    EXPECT_EQ(troca.pTipoPedido, "P");
    // Sends the prepared note to a PDF instead of showing it, so that its printed text can be read
    // back.
    troca.MostrarNota = [&pdf](report::TPreparedReport& nota) { report::ExportPdf(nota, pdf); };

    // Three searches that must fail, each with its own message: no number at all, a coupon number
    // without its series, and an order that does not exist.
    troca.BtnPesquisarClick();
    EXPECT_TRUE(mensagens.Saw("Favor preencher o Número do Pedido ou Número da NFC-e"));
    troca.pCOO->setText("77");
    troca.BtnPesquisarClick();
    EXPECT_TRUE(mensagens.Saw("Favor preencher o número de série ex: 1"));
    troca.pCOO->clear();
    troca.pNumero->setText("999");
    troca.BtnPesquisarClick();
    EXPECT_TRUE(mensagens.Saw("Número Pedido não encontrado!"));
    troca.EditCliente->setText(QString::number(cliente_));
    troca.EditClienteEnter();
    EXPECT_EQ(troca.NomeCliente->text().toStdString(), "ANA LIMA");
    troca.pNumero->setText(QString::number(id));
    troca.BtnPesquisarClick();
    EXPECT_EQ(Pedido().Item.RecordCount(), 1);

    mensagens.Script({99});  // the question closed: nothing saved
    troca.btnExportarClick();
    // One cent above the 45,00 of the loaded goods, the smallest amount that has to be refused.
    textos_ = {"45,01"};
    troca.btnExportarClick();
    EXPECT_TRUE(mensagens.Saw("Valor não pode ser maior que o vendido!"));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM NOTA_CREDITO"), 0);

    textos_ = {"40,00"};  // less credit than the goods
    troca.btnExportarClick();
    return troca.result();
  });
  auto desk = std::make_unique<sales::TFormConsultaPedido>(Dm(), Pedido());
  desk->pTipoPedido = "P";
  desk->show();
  bool tratada = false;
  desk->FormKeyDown(118, Qt::NoModifier, tratada);  // F7
  ASSERT_EQ(aberturas, 1);
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM NOTA_CREDITO").AsFloat(), 40);

  const std::string texto = testing_support::PdfText(pdf);
  for (const char* esperado : {"NOTA DE CRÉDITO PARA COMPRA Nº 0000000001", "ANA LIMA", "CAMISETA", "45,00",
                               "VALIDADE DE 07 DIAS A PARTIR DA DATA DA TROCA"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // The search for 40,00 starts at the label, so that the same figure printed elsewhere on the
  // note cannot satisfy it.
  const std::size_t credito = texto.find("VALOR DO CRÉDITO");
  ASSERT_NE(credito, std::string::npos);
  EXPECT_NE(texto.find("40,00", credito), std::string::npos) << "the credit granted, not the goods' value";
}

// Every field takes what is typed; Enter neither moves on nor closes (in
// "Cliente" it looks the customer up), and Esc leaves the screen open.
TEST_F(FormTrocaTest, FieldsTakeTypedKeysWhileEnterAndEscMeanNothing) {
  testing_ui::MessageRecorder mensagens;
  const long long id = VendaPaga();
  sales::TFormTroca troca(Dm(), Pedido());
  troca.show();
  troca.activateWindow();
  // Typed keys follow the focus, which is dependable only once the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&troca));
  for (QLineEdit* campo : {troca.pCOO, troca.pECF, troca.pNumero}) {
    campo->setFocus();
    QTest::keyClicks(campo, "12");
    EXPECT_EQ(campo->text().toStdString(), "12") << campo->objectName().toStdString();
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_EQ(troca.focusWidget(), campo) << "Enter moved on from " << campo->objectName().toStdString();
    QTest::keyClick(campo, Qt::Key_Escape);
    EXPECT_TRUE(troca.isVisible()) << "Esc closed the screen";
    // Emptied again so that the search further down runs on the order number alone; a coupon
    // number left here would ask for a series.
    campo->clear();
  }
  troca.pNumero->setFocus();
  QTest::keyClicks(troca.pNumero, QString::number(id));
  troca.EditCliente->setFocus();
  QTest::keyClicks(troca.EditCliente, QString::number(cliente_));
  QTest::keyClick(troca.EditCliente, Qt::Key_Return);
  EXPECT_EQ(troca.NomeCliente->text().toStdString(), "ANA LIMA");
  // After the look-up the number stays selected, so typing another one replaces it.
  EXPECT_EQ(troca.EditCliente->selectedText(), QString::number(cliente_));
  troca.BtnPesquisar->click();
  ASSERT_EQ(Pedido().Item.RecordCount(), 1);

  // The return's complement is typed in its grid cell.
  const int complemento = troca.Grid->Modelo()->ColumnOfField("DESCRICAO_ADIC");
  // Stops here if the grid has no such column, as a negative index would select no cell.
  ASSERT_GE(complemento, 0);
  troca.Grid->setFocus();
  troca.Grid->setCurrentIndex(troca.Grid->model()->index(0, complemento));
  // Each key reaches what has the focus: the grid, then the cell's editor it opened.
  for (const QChar c : QStringLiteral("AZUL")) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();  // the cell's editor hands its text over once the key is done
  // Checked in the dataset instead of the cell, because saving the return works from the dataset.
  EXPECT_EQ(Pedido().Item.FieldByName("DESCRICAO_ADIC").AsString(), "AZUL");
  EXPECT_TRUE(troca.isVisible());
}

// The closing offers the chosen customer's own notes only: neither a note of
// a return without customer nor another customer's.
TEST_F(FormTrocaTest, TheCreditNotesOfferedAreTheChosenCustomersOnly) {
  ASSERT_EQ(sales::CarregarVendaPedido(Pedido(), VendaPaga(), "P"), 1);
  // Both sales were made to ANA LIMA, but this return names no customer and the next names BRUNO.
  // A note belongs to the customer given at the return, not to the sale's buyer, so she is offered
  // none below.
  sales::GravarDevolucao(Pedido(), 0, Currency::FromDouble(45));
  const long long outro = NovoCliente("BRUNO");
  ASSERT_EQ(sales::CarregarVendaPedido(Pedido(), VendaPaga(), "P"), 1);
  const std::int64_t nota = sales::GravarDevolucao(Pedido(), outro, Currency::FromDouble(45));
  sales::TFormCredito escolha(Dm(), outro);
  ASSERT_EQ(escolha.NOTA_CREDITO.RecordCount(), 1);
  EXPECT_EQ(escolha.NOTA_CREDITO.FieldByName("ID").AsInteger(), nota);
  sales::TFormCredito daAna(Dm(), cliente_);
  EXPECT_EQ(daAna.NOTA_CREDITO.RecordCount(), 0);

  const long long compra = SalvarPedido("P", produto_, 30, outro);
  db::TClientDataSet& formas = Pedido().cdsForma;
  formas.EmptyDataSet();
  formas.Append();
  formas.FieldByName("ITEM").SetAsInteger(1);
  formas.FieldByName("DESCRICAO").SetAsString("NOTA CREDITO");
  formas.FieldByName("VALOR").SetAsCurrency(Currency::FromDouble(30));
  formas.Post();
  // Pays the 30,00 order with part of the note: 45,00 - 30,00 leaves a balance of 15,00 for a
  // later purchase.
  sales::BaixarPedido(Pedido(), compra, "P", formas, {{nota, Currency::FromDouble(30)}});
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM NOTA_CREDITO WHERE ID = :N", {{"N", nota}}).AsFloat(), 15);
}

// The dialog that offers the customer's credit notes shows every column of
// a note whole at its own size, up to a balance of thousands: its last
// column, "VALOR", was cut at the dialog's right edge.
TEST_F(FormTrocaTest, TheCreditNoteDialogShowsEveryColumnOfANoteWhole) {
  const long long id = VendaPaga();
  ASSERT_EQ(sales::CarregarVendaPedido(Pedido(), id, "P"), 1);
  // More notes than the list shows at once: its scroll bar takes room too.
  const long long cliente = NovoCliente("BRUNO");
  sales::GravarDevolucao(Pedido(), cliente, Currency::FromDouble(45));
  // Copies the first note 20 times under the numbers that follow it. The new numbers are all
  // higher, so MIN(ID) keeps naming the same source row in each pass.
  for (int i = 1; i <= 20; ++i)
    Conn().ExecSQL("INSERT INTO NOTA_CREDITO (ID, DATA, HORA, ID_PEDIDO, TIPOa_PEDIDO, COO, SALDO, ID_CLIENTE) "
                   "SELECT ID + :I, DATA, HORA, ID_PEDIDO, TIPOa_PEDIDO, COO, SALDO, ID_CLIENTE FROM NOTA_CREDITO "
                   "WHERE ID = (SELECT MIN(ID) FROM NOTA_CREDITO)",
                   {{"I", i}});
  // Gives every note a wide balance, so that the "VALOR" column is tested with a long figure.
  Conn().ExecSQL("UPDATE NOTA_CREDITO SET SALDO = 123456.78");
  sales::TFormCredito escolha(Dm(), cliente);
  escolha.show();
  // The visible part of a cell can only be measured once the dialog is really on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&escolha));
  const QAbstractItemModel& modelo = *escolha.DBGrid3->model();
  ASSERT_GT(modelo.rowCount(), 10);
  for (int coluna = 0; coluna < modelo.columnCount(); ++coluna) {
    if (escolha.DBGrid3->isColumnHidden(coluna)) continue;
    const QModelIndex celula = modelo.index(0, coluna);
    const QString titulo = modelo.headerData(coluna, Qt::Horizontal).toString();
    // Compares the text that fits in the cell with the cell's full text, so a column cut at the
    // edge differs. The first row is enough, as the others are copies with another number.
    EXPECT_EQ(testing_ui::TextoVisivel(*escolha.DBGrid3, celula).toStdString(), celula.data().toString().toStdString())
        << titulo.toStdString();
  }
}

}  // namespace
