// The product-list picker: quantity and price asked per product (the price
// box cancelled takes the sale price), a target amount, the refusals, a
// cancelled row kept and marked, the customer the vouchers need, and Esc
// that returns nothing.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <deque>

#include "platform/rtl/Format.h"
#include "sales/screens/FormNovoPedido2.h"
#include "sales/tests/PedidoFixture.h"
#include "sales/tests/RespostasEntrada.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::Currency;

class FormNovoPedido2Test : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    testing_ui::App();
    ResponderEntradas(respostas_, textos_);
    produto_ = NovoProduto("ARLA 32", 12.5);
    tela_ = std::make_unique<sales::TFormNovoPedido2>(Dm(), Pedido());
    tela_->setWindowTitle("Lançamento de Produtos");
  }
  void Mostrar() {
    tela_->show();
    QApplication::processEvents();
  }
  void Codigo(const std::string& texto) {
    tela_->editBarras->setText(QString::fromStdString(texto));
    tela_->editBarrasExit();
  }
  std::string Linha(int linha) {
    db::TClientDataSet& itens = Pedido().cdsItem;
    const auto v = [&](const char* campo) { return itens.RowValue(linha, itens.FieldByName(campo).Index()); };
    return v("ID_PRODUTO").AsString() + " " + rtl::FloatToStr(v("QTD").AsFloat()) + " x " +
           FormatarMoeda(v("VALOR").AsCurrency()) + " = " + FormatarMoeda(v("TOTAL").AsCurrency()) + " " +
           v("CANCELADO").AsString();
  }
  static std::string FormatarMoeda(Currency c) { return rtl::FormatFloat("0.00", c.ToDouble()); }

  testing_ui::ModalAnswerer respostas_;
  std::deque<std::string> textos_;
  long long produto_ = 0;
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
  tela_->editBarras->setText("4*");
  tela_->editBarrasChange();
  EXPECT_DOUBLE_EQ(tela_->FQtd, 4);
  Codigo(std::to_string(produto_));  // 4 units, only the price is asked
  ASSERT_EQ(Pedido().cdsItem.RecordCount(), 3);
  EXPECT_EQ(Linha(0), std::to_string(produto_) + " 2 x 11,00 = 22,00 N");
  EXPECT_EQ(Linha(1), std::to_string(produto_) + " 3 x 12,50 = 37,50 N");
  EXPECT_EQ(Linha(2), std::to_string(produto_) + " 4 x 12,50 = 50,00 N");
  EXPECT_EQ(tela_->LabelProduto->text().toStdString(), "ARLA 32");
  EXPECT_EQ(tela_->LabelTotal->text().toStdString(), "109,50");

  textos_ = {"1"};
  Codigo("999999");
  EXPECT_TRUE(mensagens.Saw("Produto não encontrado"));
  textos_ = {"0"};
  Codigo(std::to_string(produto_));
  EXPECT_TRUE(mensagens.Saw("Favor informar a quantidade"));
  textos_ = {"1", "0"};
  Codigo(std::to_string(produto_));
  EXPECT_TRUE(mensagens.Saw("Favor informar o preço"));
  EXPECT_EQ(Pedido().cdsItem.RecordCount(), 3);

  // A deleted row stays, marked, and leaves the total.
  Pedido().cdsItem.SetRecNo(2);
  mensagens.Script({0});
  tela_->CancelarItem();
  EXPECT_EQ(Linha(1), std::to_string(produto_) + " 3 x 12,50 = 37,50 S");
  EXPECT_EQ(tela_->LabelTotal->text().toStdString(), "72,00");

  tela_->btnOKClick();
  EXPECT_EQ(tela_->result(), QDialog::Accepted);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_ITEM"), 0);
}

TEST_F(FormNovoPedido2Test, VouchersNeedACustomerAndEscReturnsNothing) {
  testing_ui::MessageRecorder mensagens;
  const long long cliente = NovoCliente("TRANSPORTES SUL");
  Conn().ExecSQL("INSERT INTO CLIENTES_VEICULO (ID_CLIENTE, PLACA) VALUES (:C, 'XYZ9A88')", {{"C", cliente}});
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

}  // namespace
