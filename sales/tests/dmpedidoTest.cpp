// The order module: its switches, its lists' rules and its look-ups.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/screens/base/FormParametros.h"
#include "platform/rtl/IniFile.h"
#include "sales/CalculosPedido.h"
#include "sales/tests/PedidoFixture.h"
#include "tests/ui/ScreenTest.h"

namespace {

// The tests share the fixture's helpers: Parametro stores a setting, CriarModulo replaces the
// module, and Pedido gives the current one. A value stored by Parametro therefore shows only after
// CriarModulo.
class dmpedidoTest : public PedidoFixture {};

TEST_F(dmpedidoTest, SwitchesAreReadOnceFromParams) {
  EXPECT_EQ(Pedido().FDeposito, 0);
  EXPECT_FALSE(Pedido().FCaixaturnoPV);
  // Text that is no number must not stop the module from coming up: FDeposito stays 0, as with no
  // setting at all.
  Parametro("DEPOSITOPV", "abc");
  Parametro("CAIXATURNOPV", "S");
  Parametro("USAGAVETA", "s");  // only exactly "S" is on
  Parametro("IMPRESSORAGAVETA", "/dev/usb/lp0");
  EXPECT_FALSE(Pedido().FCaixaturnoPV);  // read at creation only
  CriarModulo();
  EXPECT_EQ(Pedido().FDeposito, 0);
  EXPECT_TRUE(Pedido().FCaixaturnoPV);
  EXPECT_FALSE(Pedido().FGaveta);
  EXPECT_EQ(Pedido().FImpressoraGaveta, "/dev/usb/lp0");
  Parametro("DEPOSITOPV", "2");
  CriarModulo();
  EXPECT_EQ(Pedido().FDeposito, 2);
}

// Ticking "Não Obrigar Vendedor no Pedido" in Parâmetros counts for the
// next order at once, and so does every other switch of the module; a module
// freed before the save is not told.
TEST_F(dmpedidoTest, SwitchesSavedInParametrosApplyWithoutANewLogin) {
  // Qt needs its application object before any widget is built, so this comes ahead of the form.
  testing_ui::App();
  CriarModulo();  // the first module is gone; only this one may hear of the save
  // Starts from off, so that the checks at the end can only pass through the save.
  ASSERT_FALSE(Pedido().FNaoVendedorPV);
  {
    // The inner block destroys the form before the checks: what they read must already have
    // reached the module.
    core::TFormParametros parametros(Dm());
    parametros.show();
    parametros.findChild<QCheckBox*>("NAOVENDEDORPV")->setChecked(true);
    parametros.findChild<QCheckBox*>("CAIXATURNOPV")->setChecked(true);
    parametros.findChild<QLineEdit*>("IMPRESSORAGAVETA")->setText("/dev/usb/lp1");
    // click() runs directly connected slots before it returns, so no event loop is needed here.
    parametros.btnConferencia->click();
  }
  EXPECT_TRUE(Pedido().FNaoVendedorPV);
  EXPECT_TRUE(Pedido().FCaixaturnoPV);
  EXPECT_EQ(Pedido().FImpressoraGaveta, "/dev/usb/lp1");
}

// First post: 3 × 10 = 30, less the discounts 2 and 1.5, plus the surcharge 0.5, gives 27.
// vDESCONTO joins both discounts (3.5), while vACRESCIMO has just the 0.5.
TEST_F(dmpedidoTest, ItemListComputesTotalsBeforeEveryPost) {
  db::TClientDataSet& itens = Pedido().cdsItem;
  itens.Append();
  itens.FieldByName("ITEM").SetAsInteger(1);
  itens.FieldByName("QTD").SetAsFloat(3);
  itens.FieldByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(10));
  itens.FieldByName("DESCONTO").SetAsCurrency(rtl::Currency::FromDouble(2));
  itens.FieldByName("DESCONTO_RAT").SetAsCurrency(rtl::Currency::FromDouble(1.5));
  itens.FieldByName("ACRESCIMO_RAT").SetAsCurrency(rtl::Currency::FromDouble(0.5));
  itens.Post();
  EXPECT_EQ(itens.FieldByName("TOTAL").AsCurrency(), rtl::Currency::FromDouble(27));
  EXPECT_EQ(itens.FieldByName("vDESCONTO").AsCurrency(), rtl::Currency::FromDouble(3.5));
  EXPECT_EQ(itens.FieldByName("vACRESCIMO").AsCurrency(), rtl::Currency::FromDouble(0.5));
  // The same row posted again: 1 × 10 - 3.5 + 0.5 = 7. A total computed only on insertion would
  // still be 27.
  itens.Edit();
  itens.FieldByName("QTD").SetAsFloat(1);
  itens.Post();
  EXPECT_EQ(itens.FieldByName("TOTAL").AsCurrency(), rtl::Currency::FromDouble(7));
}

// A fuel's price per litre has three places (6,199): the item list shows
// them, so that the price times the litres is the total it shows beside.
TEST_F(dmpedidoTest, ItemListShowsAFuelPriceWithItsThirdPlace) {
  db::TClientDataSet& itens = Pedido().cdsItem;
  // The third place appears only when it is needed: 6.199 keeps it, while 5 and 7.5 are filled up
  // to two places. The last case adds the thousands separator.
  const struct {
    double valor;
    const char* mostrado;
  } casos[] = {{6.199, "6,199"}, {5, "5,00"}, {7.5, "7,50"}, {1234.56, "1.234,56"}};
  int item = 0;
  for (const auto& caso : casos) {
    itens.Append();
    itens.FieldByName("ITEM").SetAsInteger(++item);
    itens.FieldByName("QTD").SetAsFloat(20);
    itens.FieldByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(caso.valor));
    itens.Post();
    EXPECT_EQ(itens.FieldByName("VALOR").DisplayText(), caso.mostrado);
  }
  // The last row appended is still the current one: 20 × 1234.56 = 24691.20.
  EXPECT_EQ(itens.FieldByName("TOTAL").DisplayText(), "24.691,20");
}

// QTD2 is the quantity sold and QTD the quantity returned. Returning 1 of 4 takes a quarter of the
// discount along: 10 - 2 / 4 = 9.5.
TEST_F(dmpedidoTest, ReturnListRefusesMoreThanWasSold) {
  db::TClientDataSet& volta = Pedido().Item;
  volta.Append();
  volta.FieldByName("QTD2").SetAsFloat(4);
  volta.FieldByName("QTD").SetAsFloat(1);
  volta.FieldByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(10));
  volta.FieldByName("DESCONTO").SetAsCurrency(rtl::Currency::FromDouble(2));
  volta.Post();
  EXPECT_EQ(volta.FieldByName("TOTAL").AsCurrency(), rtl::Currency::FromDouble(9.5));
  // Now 3 are returned out of 2 sold. The refused post leaves the row in Edit, so the quantity can
  // still be corrected.
  volta.Edit();
  volta.FieldByName("QTD2").SetAsFloat(2);
  volta.FieldByName("QTD").SetAsFloat(3);
  EXPECT_THROW(volta.Post(), sales::EQuantidadeDevolvida);
  EXPECT_EQ(volta.State(), db::TDataSetState::Edit);
}

TEST_F(dmpedidoTest, TableLookupFindsOnlyTheOpenTableOrder) {
  // `extra` is pasted into the statement as the values of DATA_PAG and COO, in that order; the id
  // and the table label are bound as parameters.
  const auto mesa = [this](int id, const std::string& rotulo, const char* extra) {
    Conn().ExecSQL(std::string("INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, MESA, CANCELADO, DATA_PAG, COO) "
                               "VALUES (:ID, 'R', :M, 'N', ") + extra + ")",
                   {{"ID", id}, {"M", rotulo}});
  };
  mesa(1, "5", "CURRENT_TIMESTAMP, NULL");  // closed
  mesa(2, "6", "NULL, 77");                 // closed by a coupon
  mesa(3, "5", "NULL, NULL");
  // Payment date and coupon are left out of this row, so only its type 'P' sets it apart from an
  // open table order.
  Conn().ExecSQL("INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, MESA, CANCELADO) VALUES (4, 'P', '7', 'N')");
  // Orders 1 and 3 share the label "5"; only 3 has neither a payment date nor a coupon.
  EXPECT_EQ(Pedido().GetIDMesa("5"), 3);
  EXPECT_EQ(Pedido().GetIDMesa("6"), 0);
  EXPECT_EQ(Pedido().GetIDMesa("7"), 0);  // not a table order
  // The label is compared as plain text: were it read as part of the SQL, its condition would
  // match rows and an order would come back.
  EXPECT_EQ(Pedido().GetIDMesa("5' OR '1'='1"), 0);
}

TEST_F(dmpedidoTest, SellerNameByCode) {
  const long long joao = NovoVendedor("JOAO");
  EXPECT_EQ(Pedido().GetVendedor(joao), "JOAO");
  // A code without a seller gives an empty name and raises nothing.
  EXPECT_EQ(Pedido().GetVendedor(joao + 10), "");
}

// The texts are C strings, hence EXPECT_STREQ, which compares characters and not addresses. An
// unknown type gives a null pointer, so callers must test the result before using it.
TEST_F(dmpedidoTest, OrderTypesAndTheirSequences) {
  EXPECT_STREQ(sales::TipoPedido("D")->Sequencia, "DAV");
  EXPECT_STREQ(sales::TipoPedido("O")->Sequencia, "DAV-OS");
  EXPECT_STREQ(sales::TipoPedido("P")->Sequencia, "PREVENDA");
  EXPECT_STREQ(sales::TipoPedido("R")->Sequencia, "RESTAURANTE");
  EXPECT_STREQ(sales::TipoPedido("R")->Titulo, "Controle de Mesas / Conta / Delivery");
  EXPECT_EQ(sales::TipoPedido("X"), nullptr);
}

}  // namespace
