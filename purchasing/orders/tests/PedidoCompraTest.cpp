// Purchase orders: the price and supplier of the last inbound note, the
// quantity and amount prefixes, the refusals, the save as one unit of work
// (a failure at the third item leaves nothing, the number given back), the
// list of type "C" only, and an alteration that starts from the order's
// own items.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <deque>

#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/screens/base/GridDados.h"
#include "platform/rtl/Format.h"
#include "purchasing/orders/screens/FormCompras.h"
#include "purchasing/orders/screens/FormComprasItem.h"
#include "purchasing/orders/PedidoCompra.h"
#include "purchasing/tests/EstoqueFixture.h"
#include "registrations/screens/EditoresCadastro.h"
#include "sales/tests/RespostasEntrada.h"
#include "tests/ui/ScreenTest.h"

namespace {

// The products each take another way to a price: oleo_ has inbound notes, filtro_ has no note but
// a purchase price of 3, palheta_ has neither and must be asked, and camisa_ has a variant. Tests
// read results through Memoria() for the list still in memory and Gravados() for the rows in the
// database. textos_ holds the answers to the input questions, so a test fills it just before the
// step that asks.
class PedidoCompraTest : public EstoqueFixture {
protected:
  void SetUp() override {
    EstoqueFixture::SetUp();
    testing_ui::App();
    ResponderEntradas(respostas_, textos_);
    // A search form that opens is closed without a choice, which is how the tests play a user who
    // gives up.
    respostas_.On<core::TFormPesquisaPadrao>([](core::TFormPesquisaPadrao&) { return static_cast<int>(QDialog::Rejected); });
    oleo_ = NovoProduto("OLEO 20W50", 30, "7891000100103");
    sul_ = NovoFornecedor("DISTRIBUIDORA SUL");
    norte_ = NovoFornecedor("DISTRIBUIDORA NORTE");
    const rtl::TDateTime hoje = rtl::TDateTime::Today();
    NotaEntrada(1, sul_, hoje.IncDay(-10), oleo_, 12, 17.5);
    NotaEntrada(2, norte_, hoje.IncDay(-3), oleo_, 12, 18.25);
    // It is newer than both inbound notes and priced at 99, so a price lookup that counted it
    // would propose 99 instead of the 18.25 of the second note.
    NotaEntrada(3, sul_, hoje.IncDay(-1), oleo_, 1, 99, "", "1");  // a sale of the company
    filtro_ = NovoProduto("FILTRO DE AR", 25);
    Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_COMPRA = 3 WHERE ID = :P", {{"P", filtro_}});
    palheta_ = NovoProduto("PALHETA", 15);
    Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_COMPRA = 0 WHERE ID = :P", {{"P", palheta_}});
    camisa_ = NovoProduto("CAMISETA", 40, "", "", 6);
    NovaGrade(camisa_, "101", "AZUL P", 0, 0);
    // The item list belongs to the order module and not to the screen, so it starts empty here and
    // the tests can compare it whole.
    Pedido().cdsItem.EmptyDataSet();
  }

  // A code left in the box without the live search (pasted, or scanned).
  void Codigo(purchasing::TFormComprasItem& tela, const std::string& texto) {
    {
      // The block lasts only for setText; it ends before editBarrasExit so that what the handler
      // itself writes to the box signals as usual.
      const QSignalBlocker semPesquisa(tela.editBarras);
      tela.editBarras->setText(QString::fromStdString(texto));
    }
    tela.editBarrasExit();
  }
  // The prefix typed: the change handler reads it.
  void Prefixo(purchasing::TFormComprasItem& tela, const std::string& texto) {
    // QLineEdit emits textChanged from setText only when the text differs, so the prefix must not
    // already be in the box.
    tela.editBarras->setText(QString::fromStdString(texto));
  }
  // One string per row in list order: product, quantity, price, line total and supplier after "f".
  // Product 4 bought 3 times at 18.25 from supplier 7 reads "4 3 x 18,25 = 54,75 f7".
  std::vector<std::string> Memoria() {
    db::TClientDataSet& itens = Pedido().cdsItem;
    std::vector<std::string> linhas;
    for (int l = 0; l < itens.RecordCount(); ++l) {
      const auto v = [&](const char* campo) { return itens.RowValue(l, itens.FieldByName(campo).Index()); };
      linhas.push_back(std::to_string(v("ID_PRODUTO").AsInteger()) + " " + rtl::FloatToStr(v("QTD").AsFloat()) + " x " +
                       rtl::FloatToStr(v("VALOR").AsFloat()) + " = " + rtl::FloatToStr(v("TOTAL").AsFloat()) + " f" +
                       std::to_string(v("ID_FORNECEDOR").AsInteger()));
    }
    return linhas;
  }
  // Adds to the form of Memoria() what only the saved row has: item number, unit, STB with
  // ALIQUOTA, and the company after "e". The type is part of the filter because the same ID may
  // exist under another TIPO_PEDIDO.
  std::vector<std::string> Gravados(long long id) {
    db::TQuery q(Conn());
    q.SetSQL("SELECT * FROM QX_COMPRA_ITEM WHERE ID = :ID AND TIPO_PEDIDO = 'C' ORDER BY ITEM");
    q.ParamByName("ID").SetAsInteger(id);
    q.Open();
    std::vector<std::string> linhas;
    for (; !q.Eof(); q.Next())
      linhas.push_back(std::to_string(q.FieldByName("ITEM").AsInteger()) + ": " +
                       std::to_string(q.FieldByName("ID_PRODUTO").AsInteger()) + " " + q.FieldByName("UN").AsString() +
                       " " + rtl::FloatToStr(q.FieldByName("QTD").AsFloat()) + " x " +
                       rtl::FloatToStr(q.FieldByName("VALOR").AsFloat()) + " = " +
                       rtl::FloatToStr(q.FieldByName("TOTAL").AsFloat()) + " f" +
                       std::to_string(q.FieldByName("ID_FORNECEDOR").AsInteger()) + " " +
                       q.FieldByName("STB").AsString() + rtl::FloatToStr(q.FieldByName("ALIQUOTA").AsFloat()) + " e" +
                       std::to_string(q.FieldByName("ID_CONTRIBUINTE").AsInteger()));
    return linhas;
  }
  // The last number given out for purchase orders; the next saved order is expected to get this
  // plus one.
  long long Numerador() { return Contar("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = 'COMPRAS'"); }

  testing_ui::ModalAnswerer respostas_;
  std::deque<std::string> textos_;
  long long oleo_ = 0, filtro_ = 0, palheta_ = 0, camisa_ = 0, sul_ = 0, norte_ = 0;
};

TEST(QuantidadeDoValorTest, TheAmountIsNeverPassed) {
  struct Caso {
    double valor, preco, qtd;
  };
  // The quantity is cut to three decimals: 10 / 3 gives 3.333, worth 9.999, and 100 / 7.77 gives
  // 12.870, worth 99.9999. A price of zero gives quantity 0 instead of a division.
  for (const Caso& c : {Caso{10, 3, 3.333}, Caso{10, 2.5, 4}, Caso{0.01, 3, 0.003}, Caso{100, 7.77, 12.870},
                        Caso{5, 0, 0}}) {
    const double qtd = purchasing::QuantidadeDoValor(c.valor, c.preco);
    EXPECT_DOUBLE_EQ(qtd, c.qtd) << c.valor << " / " << c.preco;
    // The small allowance covers floating-point noise in the product, not a real excess.
    EXPECT_LE(qtd * c.preco, c.valor + 1e-9);
  }
}

TEST_F(PedidoCompraTest, TheEntryProposesTheLastInboundPriceAndSavesTheOrder) {
  testing_ui::MessageRecorder mensagens;
  purchasing::TFormComprasItem tela(Dm(), Pedido());
  tela.show();
  // With no item in the list the save is refused with a message, and the same screen goes on being
  // used below.
  tela.btnOKClick();
  EXPECT_TRUE(mensagens.Saw("Favor inserir pelo menos 1 item."));

  // The star ends the quantity, so the change handler takes it at once, with no exit from the box.
  Prefixo(tela, "3*");
  EXPECT_DOUBLE_EQ(tela.FQTD, 3);
  EXPECT_EQ(tela.LabelQtd->text().toStdString(), "3,000");
  Codigo(tela, "7891000100103");  // by bar code: no question
  // A quantity serves one item; once the product is added it falls back to 1.
  EXPECT_EQ(tela.LabelQtd->text().toStdString(), "1,000");
  // The amount waits for the next product: at filtro_'s price of 3 it becomes 10 / 3 = 3.333
  // units, and no quantity is asked.
  Codigo(tela, "10,00");          // an amount for the next item
  Codigo(tela, std::to_string(filtro_));
  Prefixo(tela, "0,5*");
  textos_ = {"2"};                // a quantity below 1 still asks
  Codigo(tela, std::to_string(oleo_));
  // An empty queue proves that the question was really put and its answer used.
  EXPECT_TRUE(textos_.empty());
  // The first answer is the quantity and the second the price; the refusal leaves no line behind,
  // as the comparison below shows.
  textos_ = {"1", "0"};           // no note, no purchase price: asked, 0 refused
  Codigo(tela, std::to_string(palheta_));
  EXPECT_TRUE(mensagens.Saw("Favor informar o preço de compra!"));
  textos_ = {"1"};                // a variant product: the chooser closed adds nothing
  Codigo(tela, std::to_string(camisa_));
  Codigo(tela, "999999");
  EXPECT_TRUE(mensagens.Saw("Produto não encontrado"));
  const std::string o = std::to_string(oleo_), f = std::to_string(filtro_);
  // The 3.333 units at 3 make 9.999, held as 10 once rounded to cents. That line has supplier 0
  // because its price came from the product and not from a note.
  ASSERT_EQ(Memoria(), (std::vector<std::string>{o + " 3 x 18,25 = 54,75 f" + std::to_string(norte_),
                                                 f + " 3,333 x 3 = 10 f0",  // the line in cents, as the desk shows it
                                                 o + " 2 x 18,25 = 36,5 f" + std::to_string(norte_)}));
  // 54.75 + 10 + 36.50 = 101.25, the sum of the rounded lines.
  EXPECT_EQ(tela.LabelTotal->text().toStdString(), "101,25");

  // Typing searches; Enter on a single row takes it.
  tela.editBarras->setText("filtro");
  EXPECT_FALSE(tela.GridPesquisa->isHidden());
  EXPECT_EQ(tela.Pesquisa().RecordCount(), 1);
  textos_ = {"1"};
  // FormKeyPress takes the key by reference, so it needs a variable; 13 is the Enter key.
  QChar enter(13);
  tela.FormKeyPress(enter);
  EXPECT_TRUE(tela.GridPesquisa->isHidden());
  EXPECT_EQ(Memoria().back(), f + " 1 x 3 = 3 f0");
  // The line added by the search is taken out again, so the order saved below has just the three
  // lines checked above.
  Pedido().cdsItem.Last();
  Pedido().cdsItem.Delete();

  tela.EditObs->setText("ENTREGA NA SEGUNDA");
  // Read before the save, since saving moves the counter on.
  const long long numero = Numerador() + 1;
  tela.btnOKClick();
  EXPECT_TRUE(mensagens.Saw("PEDIDO Nº " + rtl::FormatFloat("0000000000", numero) + " lançado com sucesso!"));
  EXPECT_EQ(tela.result(), QDialog::Accepted);
  EXPECT_EQ(tela.FID, numero);
  const std::string e = " e" + std::to_string(Empresa());
  // The saved rows are numbered from 1 without gaps, in the order of the list in memory.
  EXPECT_EQ(Gravados(numero), (std::vector<std::string>{
                                  "1: " + o + " UN 3 x 18,25 = 54,75 f" + std::to_string(norte_) + " T18" + e,
                                  "2: " + f + " UN 3,333 x 3 = 10 f0 T18" + e,
                                  "3: " + o + " UN 2 x 18,25 = 36,5 f" + std::to_string(norte_) + " T18" + e}));
  EXPECT_EQ(Valor("SELECT OBS FROM QX_COMPRA WHERE ID = :ID AND TIPO_PEDIDO = 'C' AND CANCELADO = 'N' AND ID_LOJA = 1",
                  {{"ID", numero}})
                .AsString(),
            "ENTREGA NA SEGUNDA");
  // A purchase order moves no stock and writes no order of the desk.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :P", {{"P", oleo_}}).AsFloat(), 10);
  // Five units of oleo_ were ordered, 3 and 2, yet the stock checked above still reads 10.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO"), 0);
}

TEST_F(PedidoCompraTest, AFailureAtTheThirdItemLeavesNothingAndTheScreenOpen) {
  testing_ui::MessageRecorder mensagens;
  purchasing::TFormComprasItem tela(Dm(), Pedido());
  tela.show();
  for (int i = 0; i < 3; ++i) Codigo(tela, "7891000100103");
  // Items 1 and 2 are let through and the third insert fails, so the save breaks with part of its
  // work already done.
  RecusarInsercao("QX_COMPRA_ITEM", "NEW.ITEM = 3");
  const long long antes = Numerador();
  tela.btnOKClick();
  ASSERT_FALSE(mensagens.Texts().empty());
  // rfind from position 0 compared with 0 means "starts with"; the database's own words after the
  // prefix are not checked.
  EXPECT_EQ(mensagens.Texts().back().rfind("Erro ao salvar pedido: ", 0), 0u);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_COMPRA"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_COMPRA_ITEM"), 0);
  // The counter is back where it was, so the failed save leaves no hole in the numbering.
  EXPECT_EQ(Numerador(), antes);
  EXPECT_TRUE(tela.isVisible());
  // The items stay in memory, so the user can save again without typing them anew.
  EXPECT_EQ(Pedido().cdsItem.RecordCount(), 3);
  // Closing asks; "CANCELAR" keeps the screen open.
  mensagens.Script({2});
  tela.reject();
  EXPECT_TRUE(tela.isVisible());
  EXPECT_TRUE(mensagens.Saw("Atenção a(s) venda(s) não foram salvas. Deseja Salvar!"));
}

TEST_F(PedidoCompraTest, TheListShowsPurchaseOrdersAndAnAlterationStartsFromTheOrdersItems) {
  testing_ui::MessageRecorder mensagens;
  // An order of another type in the same table is not a purchase order.
  Conn().ExecSQL("INSERT INTO QX_COMPRA (ID, TIPO_PEDIDO, DATA_CADASTRO) VALUES (1, 'O', " +
                 Conn().SQLDialect().CurrentDate() + ")");
  int entradas = 0;
  // Stands in for the user each time the list opens the entry: first as a new order, then as an
  // alteration. It returns the screen's own result, so the list sees whether the save was
  // accepted.
  respostas_.On<purchasing::TFormComprasItem>([&](purchasing::TFormComprasItem& entrada) {
    ++entradas;
    if (entrada.pOperacao == "I") {
      Codigo(entrada, "7891000100103");
      Codigo(entrada, "7891000100103");
    } else {
      // The new purchase order got number 1 although an order of type "O" already has that ID, so
      // the two types are numbered apart.
      EXPECT_EQ(entrada.FID, 1);
      EXPECT_EQ(Pedido().cdsItem.RecordCount(), 2);  // the order's own items
      EXPECT_EQ(entrada.EditObs->text().toStdString(), "PRIMEIRO");
      Codigo(entrada, "5,00");
      Codigo(entrada, std::to_string(filtro_));
      entrada.EditObs->setText("ALTERADO");
    }
    entrada.EditObs->setText(entrada.pOperacao == "I" ? "PRIMEIRO" : "ALTERADO");
    entrada.btnOKClick();
    return entrada.result();
  });
  purchasing::TFormCompras lista(Dm(), Pedido());
  lista.FormShow();
  EXPECT_EQ(lista.sqlCompra().RecordCount(), 0);
  EXPECT_EQ(lista.LabelRegistros->text().toStdString(), "Quantidade de Registros: 0000");
  lista.btnLancamentoClick();
  ASSERT_EQ(lista.sqlCompra().RecordCount(), 1);
  EXPECT_EQ(lista.sqlCompra().FieldByName("ID").AsInteger(), 1);
  // The list's total comes from the two items, 2 x 18.25 = 36.50.
  EXPECT_DOUBLE_EQ(lista.sqlCompra().FieldByName("TOTAL").AsFloat(), 36.5);
  EXPECT_EQ(lista.sqlCompraItem().RecordCount(), 2);

  lista.btnAlteracaoClick();
  EXPECT_EQ(entradas, 2);
  const std::string o = std::to_string(oleo_), f = std::to_string(filtro_), e = " e" + std::to_string(Empresa());
  // The first two rows are the order's own, present once and not doubled by the alteration. The
  // third is 5 / 3 cut to 1.666; rounding up to 1.667 would cost 5.001 and pass the amount typed.
  // Its total, 4.998, is saved as 5.
  EXPECT_EQ(Gravados(1), (std::vector<std::string>{"1: " + o + " UN 1 x 18,25 = 18,25 f" + std::to_string(norte_) + " T18" + e,
                                                   "2: " + o + " UN 1 x 18,25 = 18,25 f" + std::to_string(norte_) + " T18" + e,
                                                   "3: " + f + " UN 1,666 x 3 = 5 f0 T18" + e}));
  EXPECT_EQ(Valor("SELECT OBS FROM QX_COMPRA WHERE ID = 1 AND TIPO_PEDIDO = 'C'").AsString(), "ALTERADO");
  // One row of type "O" and one of type "C": the alteration added no second header.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_COMPRA"), 2);

  // The number filled: the dates are ignored.
  registrations::PorData(lista.pData, rtl::TDateTime::Today().IncDay(-400));
  // The period ends 300 days ago, so the order entered today falls outside it until the number is
  // filled in.
  registrations::PorData(lista.pData2, rtl::TDateTime::Today().IncDay(-300));
  lista.CarregarCompras();
  EXPECT_EQ(lista.sqlCompra().RecordCount(), 0);
  lista.pNumero->setText("1");
  lista.CarregarCompras();
  ASSERT_EQ(lista.sqlCompra().RecordCount(), 1);
  // Both orders have ID 1, so this shows that a search by number still keeps to type "C".
  EXPECT_EQ(lista.sqlCompra().FieldByName("TIPO_PEDIDO").AsString(), "C");
}

// The order list and the item entry keep a margin between the frame and
// their fields, grids and buttons.
TEST_F(PedidoCompraTest, TheScreensKeepAMarginFromTheFrame) {
  purchasing::TFormCompras lista(Dm(), Pedido());
  lista.show();
  // Pending events are handled first so that the layout has given the widgets their places before
  // these are measured.
  QApplication::processEvents();
  testing_ui::EsperaDentroDaMoldura(lista, {lista.Grid, lista.GridItens, lista.btnAlteracao, lista.LabelRegistros});
  purchasing::TFormComprasItem entrada(Dm(), Pedido());
  entrada.show();
  QApplication::processEvents();
  testing_ui::EsperaDentroDaMoldura(entrada, {entrada.editBarras, entrada.Grid, entrada.EditObs});
}

}  // namespace
