// The product-list picker: quantity and price asked per product (the price
// box cancelled takes the sale price), a target amount, the refusals, a
// cancelled row kept and marked, the customer the vouchers need, Esc that
// returns nothing, the order adjustments within the user's own limit, the
// variant choice, the live searches and the new-customer button.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <deque>

#include "core/FormPesquisaPadrao.h"
#include "core/GridDados.h"
#include "platform/rtl/Format.h"
#include "registrations/screens/FormCadClienteNew.h"
#include "sales/screens/FormNovoPedido2.h"
#include "sales/tests/PedidoFixture.h"
#include "sales/tests/RespostasEntrada.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::Currency;

// Drives the product picker offscreen by calling its handlers directly. Every test first queues
// the answers in textos_, then types a code or presses a key; the picker asks its boxes, takes
// those answers and changes the rows of the order's cdsItem. The checks read the rows back through
// Linha or a sum over a column, and compare labels, recorded messages and the dialog result. The
// queue must be filled before the action, because the boxes are answered while the handler is
// still running.
class FormNovoPedido2Test : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    testing_ui::App();
    // The tests assign textos_ again long after this call, so the answers are taken from the
    // member when a box opens, not from its contents here.
    ResponderEntradas(respostas_, textos_);
    produto_ = NovoProduto("ARLA 32", 12.5);
    tela_ = std::make_unique<sales::TFormNovoPedido2>(Dm(), Pedido());
    tela_->setWindowTitle("Lançamento de Produtos");
  }
  void Mostrar() {
    tela_->show();
    QApplication::processEvents();
  }
  // Runs the exit handler itself, so the code is looked up without moving the focus. Any answers
  // the product needs must already be queued.
  void Codigo(const std::string& texto) {
    tela_->editBarras->setText(QString::fromStdString(texto));
    tela_->editBarrasExit();
  }
  // The row counts from 0, while SetRecNo counts from 1: record 2 is Linha(1). The text reads
  // product, quantity, price, total and cancelled flag, as in "1 3 x 12,50 = 37,50 N".
  std::string Linha(int linha) {
    db::TClientDataSet& itens = Pedido().cdsItem;
    const auto v = [&](const char* campo) { return itens.RowValue(linha, itens.FieldByName(campo).Index()); };
    return v("ID_PRODUTO").AsString() + " " + rtl::FloatToStr(v("QTD").AsFloat()) + " x " +
           FormatarMoeda(v("VALOR").AsCurrency()) + " = " + FormatarMoeda(v("TOTAL").AsCurrency()) + " " +
           v("CANCELADO").AsString();
  }
  static std::string FormatarMoeda(Currency c) { return rtl::FormatFloat("0.00", c.ToDouble()); }

  testing_ui::ModalAnswerer respostas_;
  // Answers are used from the front, one per box. A box that finds the queue empty counts as
  // cancelled.
  std::deque<std::string> textos_;
  long long produto_ = 0;
  // Declared last so that it is destroyed first, while the answerer and the queue still exist.
  std::unique_ptr<sales::TFormNovoPedido2> tela_;
};

TEST_F(FormNovoPedido2Test, EachProductTakesItsQuantityAndPriceAndNothingIsWritten) {
  testing_ui::MessageRecorder mensagens;
  Mostrar();
  EXPECT_EQ(tela_->LabelTitulo->text().toStdString(), "Lançamento de Produtos");
  EXPECT_FALSE(tela_->PanelCliente->isVisibleTo(tela_.get()));

  textos_ = {"2", "11,00"};
  Codigo(std::to_string(produto_));
  textos_ = {"3"};  // the price box cancelled: the sale price
  Codigo(std::to_string(produto_));
  // The "4*" prefix stores the quantity for the next code. The queue is empty by then, so the
  // price box is cancelled and the row takes 4 x 12,50 = 50,00.
  tela_->editBarras->setText("4*");
  tela_->editBarrasChange();
  EXPECT_DOUBLE_EQ(tela_->FQtd, 4);
  Codigo(std::to_string(produto_));  // 4 units, only the price is asked
  ASSERT_EQ(Pedido().cdsItem.RecordCount(), 3);
  EXPECT_EQ(Linha(0), std::to_string(produto_) + " 2 x 11,00 = 22,00 N");
  EXPECT_EQ(Linha(1), std::to_string(produto_) + " 3 x 12,50 = 37,50 N");
  EXPECT_EQ(Linha(2), std::to_string(produto_) + " 4 x 12,50 = 50,00 N");
  EXPECT_EQ(tela_->LabelProduto->text().toStdString(), "ARLA 32");
  // 22,00 + 37,50 + 50,00.
  EXPECT_EQ(tela_->LabelTotal->text().toStdString(), "109,50");

  textos_ = {"1"};
  Codigo("999999");
  EXPECT_TRUE(mensagens.Saw("Produto não encontrado"));
  textos_ = {"0"};
  Codigo(std::to_string(produto_));
  EXPECT_TRUE(mensagens.Saw("Favor informar a quantidade"));
  // A typed price of zero is refused, unlike a cancelled price box, which falls back to the sale
  // price.
  textos_ = {"1", "0"};
  Codigo(std::to_string(produto_));
  EXPECT_TRUE(mensagens.Saw("Favor informar o preço"));
  EXPECT_EQ(Pedido().cdsItem.RecordCount(), 3);

  // A deleted row stays, marked, and leaves the total.
  Pedido().cdsItem.SetRecNo(2);
  // The answer has to be scripted before CancelarItem asks its question.
  mensagens.Script({0});
  tela_->CancelarItem();
  EXPECT_EQ(Linha(1), std::to_string(produto_) + " 3 x 12,50 = 37,50 S");
  // 109,50 less the cancelled 37,50.
  EXPECT_EQ(tela_->LabelTotal->text().toStdString(), "72,00");

  // With PanelCliente hidden, OK accepts without a customer. The rows stay in the dataset and the
  // order tables remain empty.
  tela_->btnOKClick();
  EXPECT_EQ(tela_->result(), QDialog::Accepted);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_ITEM"), 0);
}

TEST_F(FormNovoPedido2Test, VouchersNeedACustomerAndEscReturnsNothing) {
  testing_ui::MessageRecorder mensagens;
  const long long cliente = NovoCliente("TRANSPORTES SUL");
  Conn().ExecSQL("INSERT INTO CLIENTES_VEICULO (ID_CLIENTE, PLACA) VALUES (:C, 'XYZ9A88')", {{"C", cliente}});
  // Showing this panel is what makes OK demand a customer.
  tela_->PanelCliente->show();
  Mostrar();
  textos_ = {"1", "12,50"};
  Codigo(std::to_string(produto_));
  tela_->btnOKClick();
  EXPECT_TRUE(mensagens.Saw("Favor informar o cliente."));
  EXPECT_TRUE(tela_->isVisible());

  tela_->EditCliente->setText(QString::number(cliente));
  tela_->EditClienteExit();
  EXPECT_EQ(tela_->NomeCliente->text().toStdString(), "TRANSPORTES SUL");
  EXPECT_EQ(tela_->pPlaca->text().toStdString(), "XYZ9A88");
  tela_->EditCliente->setText("424242");
  tela_->EditClienteExit();
  EXPECT_TRUE(mensagens.Saw("Código do cliente não encontrado!"));

  QChar esc(27);
  tela_->FormKeyPress(esc);
  EXPECT_EQ(tela_->result(), QDialog::Rejected);
  EXPECT_EQ(Pedido().cdsItem.RecordCount(), 1) << "the rows stay; only the result says nothing was picked";
}

TEST_F(FormNovoPedido2Test, AdjustmentsStayWithinTheUsersOwnLimit) {
  testing_ui::MessageRecorder mensagens;
  Mostrar();
  // 8 x 12,50 gives exactly 100,00, so a percentage and an amount have the same number in the
  // steps below.
  textos_ = {"8", "12,50"};
  Codigo(std::to_string(produto_));
  ASSERT_DOUBLE_EQ(tela_->FTotal, 100);
  // Adds the share held by each row, so the check does not depend on how the amount is divided
  // among them.
  const auto rateio = [this](const char* campo) {
    Currency soma;
    for (int i = 0; i < Pedido().cdsItem.RecordCount(); ++i)
      soma += Pedido().cdsItem.RowValue(i, Pedido().cdsItem.FieldByName(campo).Index()).AsCurrency();
    return soma;
  };
  // The codes are virtual-key numbers such as 116 for F5, not Qt::Key values. The handler must
  // also report the key as handled.
  const auto tecla = [this](int codigo) {
    bool tratada = false;
    tela_->FormKeyDown(codigo, Qt::NoModifier, tratada);
    EXPECT_TRUE(tratada);
  };

  // 15 % of 100,00 is above the profile's 10 %: told the user's maximum, no login, nothing spread.
  const int caixas = respostas_.Count();
  mensagens.Script({1});
  textos_ = {"15"};
  tecla(118);  // F7
  EXPECT_TRUE(mensagens.Saw("Desconto máximo autorizado=10,00%."));
  EXPECT_EQ(respostas_.Count(), caixas + 1) << "only the amount was asked";
  EXPECT_EQ(rateio("DESCONTO_RAT"), Currency());

  // Exactly 10 % is accepted: the limit itself is allowed.
  textos_ = {"10,00"};
  tecla(118);
  EXPECT_EQ(rateio("DESCONTO_RAT"), Currency::FromDouble(10));
  EXPECT_EQ(tela_->LabelTotal->text().toStdString(), "90,00");

  textos_ = {"5,00"};
  tecla(119);  // F8: the earlier discount is cleared first
  EXPECT_EQ(rateio("DESCONTO_RAT"), Currency());
  EXPECT_EQ(rateio("ACRESCIMO_RAT"), Currency::FromDouble(5));

  textos_ = {"80,00"};
  tecla(116);  // F5: 20,00 below the total is beyond the limit
  EXPECT_TRUE(mensagens.Saw("Desconto máximo autorizado=10,00%."));
  // The refusal also leaves the earlier 5,00 surcharge cleared; it is not put back.
  EXPECT_EQ(rateio("DESCONTO_RAT") + rateio("ACRESCIMO_RAT"), Currency());
  // The difference is taken from the unadjusted 100,00, giving a surcharge of 12,00. It passes
  // although it exceeds 10 %, since that limit bounds discounts.
  textos_ = {"112,00"};
  tecla(116);
  EXPECT_EQ(rateio("ACRESCIMO_RAT"), Currency::FromDouble(12));
  EXPECT_EQ(tela_->LabelTotal->text().toStdString(), "112,00");
}

TEST_F(FormNovoPedido2Test, VariantsLiveSearchAndCustomers) {
  testing_ui::MessageRecorder mensagens;
  const long long camiseta = NovoProduto("CAMISETA", 30, "", "", 6);
  // The variant's id is the product's code followed by 000001, so product 2 would give 2000001.
  const std::string azul = std::to_string(camiseta) + "000001";
  // The variant costs 35 and the product 30, so the row's price shows which one was used.
  Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, ESTOQUE, GRADE_BARRAS) "
                 "VALUES (:P, :G, 'AZUL', 35, 4, '7891234567895')",
                 {{"P", camiseta}, {"G", azul}});
  NovoProduto("FILTRO", 20, "", "REF-FILTRO-12345");
  const long long cliente = NovoCliente("TRANSPORTES SUL");
  bool maximizada = false;
  // Accepts the look-up without choosing a row, which is enough because the product has one
  // variant. The flag doubles as proof that the dialog opened, hence its reset before the live
  // search.
  respostas_.On<core::TFormPesquisaPadrao>([&maximizada](core::TFormPesquisaPadrao& d) {
    maximizada = d.windowState() & Qt::WindowMaximized;
    return static_cast<int>(QDialog::Accepted);
  });
  int cadastros = 0;
  // The registration is closed without saving, so the customer already chosen must survive.
  respostas_.On<registrations::TFormCadClienteNew>([&cadastros](registrations::TFormCadClienteNew& d) {
    EXPECT_EQ(d.FTipo_cad, 1);
    ++cadastros;
    return static_cast<int>(QDialog::Rejected);
  });
  tela_->PanelCliente->show();
  Mostrar();

  // A variant product typed by its code: its variants offered maximised.
  textos_ = {"1", "30,00"};
  Codigo(std::to_string(camiseta));
  EXPECT_TRUE(maximizada);
  ASSERT_EQ(Pedido().cdsItem.RecordCount(), 1);
  EXPECT_EQ(Linha(0), std::to_string(camiseta) + " 1 x 35,00 = 35,00 N") << "the variant's price";
  EXPECT_EQ(Pedido().cdsItem.FieldByName("ID_GRADE").AsString(), azul);

  // The live search; Enter picks its only row, a variant, without the dialog.
  maximizada = false;
  // Part of the name in lower case is enough to list CAMISETA.
  tela_->editBarras->setText("camis");
  tela_->editBarrasChange();
  EXPECT_TRUE(tela_->GridProdutos->isVisibleTo(tela_.get()));
  textos_ = {"2", "30,00"};
  QChar enter(13);
  tela_->FormKeyPress(enter);
  EXPECT_FALSE(maximizada);
  EXPECT_FALSE(tela_->GridProdutos->isVisibleTo(tela_.get()));
  ASSERT_EQ(Pedido().cdsItem.RecordCount(), 2);
  EXPECT_EQ(Linha(1), std::to_string(camiseta) + " 2 x 35,00 = 70,00 N");

  // The picker reads neither a variant's bar code nor the reference.
  for (const char* codigo : {"7891234567895", "REF-FILTRO-12345"}) {
    textos_ = {"1", "20,00"};
    Codigo(codigo);
    EXPECT_TRUE(mensagens.Saw("Produto não encontrado")) << codigo;
  }
  EXPECT_EQ(Pedido().cdsItem.RecordCount(), 2);

  // A customer found by the beginning of the name.
  tela_->NomeCliente->setText("TRANS");
  tela_->NomeClienteChange();
  ASSERT_TRUE(tela_->GridClientes->isVisibleTo(tela_.get()));
  // Set again so that this key press does not depend on what the earlier call left in the
  // variable.
  enter = QChar(13);
  tela_->FormKeyPress(enter);
  EXPECT_EQ(tela_->EditCliente->text().toLongLong(), cliente);
  EXPECT_EQ(tela_->NomeCliente->text().toStdString(), "TRANSPORTES SUL");

  // Clicks the real button, so its connection to the registration is tested too.
  tela_->btnNovoCliente->click();
  EXPECT_EQ(cadastros, 1);
  EXPECT_EQ(tela_->EditCliente->text().toLongLong(), cliente) << "nothing taken back";
  // The panel is visible as in the voucher test, but a customer is filled in, so OK accepts.
  tela_->btnOKClick();
  EXPECT_EQ(tela_->result(), QDialog::Accepted);
}

}  // namespace

namespace {

// The entry screen (also the stock transfer's) keeps margins and spacing:
// the labels are apart from their fields and the buttons from each other.
TEST_F(FormNovoPedido2Test, TheScreenHasMarginsAndSpacing) {
  // The screen must be shown first, so that the layout has placed the widgets before they are
  // measured.
  Mostrar();
  // Maps each widget to the screen's own coordinates, because a widget's position is relative to
  // its parent.
  const auto caixa = [this](QWidget* w) { return QRect(w->mapTo(tela_.get(), QPoint(0, 0)), w->size()); };
  EXPECT_GE(caixa(tela_->editBarras).left(), 8 + 20) << "no margin before the \"Código\" label";
  EXPECT_GE(caixa(tela_->Grid).left(), 8);
  EXPECT_GE(tela_->width() - caixa(tela_->Grid).right(), 8);
  // Listed from left to right: each button is compared with the one before it, so a change of
  // order on the screen must be repeated here. QRect::right() is left + width - 1, so touching
  // buttons measure 1 and overlapping ones 0 or less.
  const std::vector<QPushButton*> botoes = {tela_->btnValor, tela_->btnDesconto, tela_->btnAcrescimo, tela_->btnOK,
                                            tela_->btnSair};
  for (std::size_t i = 1; i < botoes.size(); ++i)
    EXPECT_GE(caixa(botoes[i]).left() - caixa(botoes[i - 1]).right(), 4)
        << botoes[i - 1]->text().toStdString() << " glued to " << botoes[i]->text().toStdString();
  EXPECT_GE(tela_->height() - caixa(tela_->btnOK).bottom(), 8);
}

}  // namespace
