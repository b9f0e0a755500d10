// A product's sales and returns history: which order and coupon items are
// listed for a period (last day included, orders that became notes left
// out), the grade filter, and the cost rewrite reaching coupons, orders and
// the fuellings of the product's nozzles in one unit of work.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <QDateEdit>
#include <QLineEdit>

#include "cashier/screens/FormConsultaDevolucao.h"
#include "cashier/screens/FormConsultaVendasProduto.h"
#include "cashier/HistoricoProduto.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/db/Connection.h"
#include "tests/ui/ScreenTest.h"

namespace {

// Both bounds are midnight values. Order 1 is paid at 18:30 on the last day, so a plain comparison
// with kFim would miss it.
const rtl::TDateTime kInicio = rtl::TDateTime::EncodeDate(2024, 3, 1);
const rtl::TDateTime kFim = rtl::TDateTime::EncodeDate(2024, 3, 5);

// The seed gives each rule a row on either side of it: inside and outside the period, paid and
// unpaid, with and without a note, of product 7 and of product 8. A new row here shifts the lists
// expected by several tests, above all the cost list of the rewrite test.
class HistoricoProdutoTest : public DataModuleTest {
protected:
  void SetUp() override {
    testing_ui::App();
    DataModuleTest::SetUp();
    Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO) VALUES (7, 'GAS P13')");
    Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO) VALUES (8, 'AGUA')");
    // 1 paid on the last day in the evening; 2 paid but became a note; 3 paid
    // before the period; 4 never paid.
    Pedido(1, "'2024-03-05 18:30:00'", "NULL");
    Pedido(2, "'2024-03-04 09:00:00'", "'2024-03-04 10:00:00'");
    Pedido(3, "'2024-02-01 09:00:00'", "NULL");
    Pedido(4, "NULL", "NULL");
    // The figures agree with each other: 2 x 100, less discounts of 5 and 1, plus a surcharge of
    // 2, gives 196. One of the two units was returned, for 98.
    Conn().ExecSQL("INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, QTD, UN, VALOR, DESCONTO, DESCONTO_RAT, "
                   "ACRESCIMO_RAT, TOTAL, DESCRICAO_ADIC, VL_CUSTO, DATA_DEVOLUCAO, QTD_DEVOLUCAO, VALOR_DEVOLUCAO) "
                   "VALUES (1, 'D', 1, 7, 2, 'UN', 100, 5, 1, 2, 196, 'AZUL', 60, '2024-03-06 10:00:00', 1, 98)");
    // Another product in the same paid order: it must be neither listed nor given a new cost.
    Conn().ExecSQL("INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, QTD, TOTAL, VL_CUSTO) "
                   "VALUES (1, 'D', 2, 8, 1, 3, 1)");
    for (int pedido : {2, 3})
      Conn().ExecSQL("INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, QTD, TOTAL, VL_CUSTO) VALUES (" +
                     std::to_string(pedido) + ", 'D', 1, 7, 1, 100, 60)");
    // The return falls inside the period but the order was never paid, so the returns list must
    // leave it out. Its cost is null and reads back as 0.
    Conn().ExecSQL("INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, QTD, TOTAL, DATA_DEVOLUCAO, "
                   "QTD_DEVOLUCAO, VALOR_DEVOLUCAO) VALUES (4, 'D', 1, 7, 1, 100, '2024-03-02 10:00:00', 1, 100)");
    Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, NOME, DATA_MOVIMENTO, CANCELADO) "
                   "VALUES (10, 'S1', 'BETO', '2024-03-05', 'N')");
    // Dated five days after kFim, so its item must stay off the list and keep its cost.
    Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, DATA_MOVIMENTO) VALUES (11, 'S1', '2024-03-10')");
    Item(10, 1, "CINZA", 110);
    Item(10, 2, "TOPAZIO", 50);
    Item(11, 1, "AZUL", 110);
    // Nozzle 1 pumps the product; the fuelling 100 belongs to no coupon.
    Conn().ExecSQL("INSERT INTO BICOS (NRBICO, CODIGO) VALUES (1, 7)");
    Conn().ExecSQL("INSERT INTO BICOS (NRBICO, CODIGO) VALUES (2, 8)");
    // Only 100 meets both conditions of the rewrite. 101 is from the nozzle of product 8 and 102
    // is from before the period.
    for (auto [id, bico, data] : {std::tuple{100, 1, "2024-03-05"}, {101, 2, "2024-03-05"}, {102, 1, "2024-02-01"}})
      Conn().ExecSQL("INSERT INTO BICOSABASTHIST (ID, NRBICO, DATA) VALUES (" + std::to_string(id) + ", " +
                     std::to_string(bico) + ", '" + data + "')");
  }

  // Both dates are pasted into the statement as they are, so a date must bring its own quotes and
  // a missing one is the bare word NULL.
  void Pedido(int id, const char* pago, const char* emissao) {
    Conn().ExecSQL("INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, DATA_PAG, DATA_EMISSAO, CANCELADO, NOME) VALUES (" +
                   std::to_string(id) + ", 'D', " + pago + ", " + emissao + ", 'N', 'ANA')");
  }
  // The quantity is 1 and there is no discount or surcharge, so the gross and net values are the
  // same number.
  void Item(int coo, int item, const char* grade, double valor) {
    Conn().ExecSQL("INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, UNIDADE, VALOR, VALOR_LIQ, "
                   "DESCONTO, ACRESCIMO, DESCRICAO_ADIC, VL_CUSTO) VALUES (" +
                   std::to_string(coo) + ", 'S1', " + std::to_string(item) + ", 7, 1, 'UN', " + std::to_string(valor) +
                   ", " + std::to_string(valor) + ", 0, 0, '" + grade + "', 60)");
  }

  // "number/kind:total" of each listed row, in the list's order.
  static std::vector<std::string> Linhas(db::TDataSet& q) {
    std::vector<std::string> r;
    for (q.First(); !q.Eof(); q.Next())
      r.push_back(q.FieldByName("NUMEROPEDIDO").AsString() + "/" + q.FieldByName("TIPO_PEDIDO").AsString() + ":" +
                  std::to_string(static_cast<int>(q.FieldByName("TOTAL").AsFloat())));
    // Sorted as text, so the checks do not depend on the order of the query. "10/S1:110" comes
    // before "10/S1:50" because '1' sorts before '5'.
    std::sort(r.begin(), r.end());
    return r;
  }

  // VL_CUSTO of each row the statement reads, in its order.
  std::vector<double> Custos(const std::string& sql) {
    db::TQuery q(Conn());
    q.SetSQL(sql);
    q.Open();
    std::vector<double> r;
    for (; !q.Eof(); q.Next()) r.push_back(q.Fields(0).AsFloat());
    return r;
  }
  // Joins three lists into one of eleven costs: three coupon items, five order items, three
  // fuellings. Comparing it whole also catches a row that should not have changed.
  std::vector<double> TodosCustos() {
    std::vector<double> r;
    for (const char* sql : {"SELECT VL_CUSTO FROM CF_CUPOM_ITEM ORDER BY COO, ITEM",
                            "SELECT VL_CUSTO FROM QX_PEDIDO_ITEM ORDER BY ID, ITEM",
                            "SELECT COALESCE(VL_CUSTO, 0) FROM BICOSABASTHIST ORDER BY ID"})
      for (double c : Custos(sql)) r.push_back(c);
    return r;
  }

  testing_ui::MessageRecorder mensagens_;
  testing_ui::ModalAnswerer modais_;
};

TEST_F(HistoricoProdutoTest, SalesOfOrdersAndCouponsOfThePeriod) {
  db::TQuery q(Dm().RESTDataBase);
  cashier::AbrirVendasProduto(q, {7, kInicio, kFim});
  // Order 2 became a note, order 3 was paid too early, order 4 was never paid and coupon 11 is too
  // late. A coupon carries its serial where an order has its kind.
  EXPECT_EQ(Linhas(q), (std::vector<std::string>{"1/D:196", "10/S1:110", "10/S1:50"}));
  ASSERT_TRUE(q.Locate("NUMEROPEDIDO", {rtl::Variant(static_cast<std::int64_t>(1))}));
  EXPECT_DOUBLE_EQ(q.FieldByName("DESCONTO").AsFloat(), 6);   // the item's and its share of the order's
  EXPECT_DOUBLE_EQ(q.FieldByName("ACRESCIMO").AsFloat(), 2);  // a null surcharge counts as 0
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "ANA");
  ASSERT_TRUE(q.Locate("NUMEROPEDIDO", {rtl::Variant(static_cast<std::int64_t>(10))}));
  EXPECT_EQ(q.FieldByName("DATA_PAG").AsDateTime().DateOnly(), kFim);  // the coupon's movement day

  // AZUL and TOPAZIO contain "az", CINZA does not, so the coupon item of 110 drops out.
  cashier::FiltrarGrade(q, "az");  // contains, whatever the case
  EXPECT_EQ(Linhas(q), (std::vector<std::string>{"1/D:196", "10/S1:50"}));
  cashier::FiltrarGrade(q, "");
  EXPECT_EQ(q.RecordCount(), 3);

  // The bounds are not swapped: a start after the end gives an empty list, not an error.
  cashier::AbrirVendasProduto(q, {7, kFim, kInicio});  // the period reversed
  EXPECT_TRUE(q.IsEmpty());
}

TEST_F(HistoricoProdutoTest, ReturnsOfPaidOrders) {
  db::TQuery q(Dm().RESTDataBase);
  // The end goes one day past kFim because the return was made on 6 March at 10:00.
  cashier::AbrirDevolucoesProduto(q, {7, kInicio, rtl::TDateTime::EncodeDate(2024, 3, 6)});
  // TOTAL is the value returned, 98, and not the 196 of the sale.
  EXPECT_EQ(Linhas(q), (std::vector<std::string>{"1/D:98"}));
  // One unit returned, of the two sold. Linhas() has run through the list, which has just this row
  // to read.
  EXPECT_DOUBLE_EQ(q.FieldByName("QTD").AsFloat(), 1);
}

TEST_F(HistoricoProdutoTest, CostRewriteReachesEverySaleOfThePeriodOrNone) {
  // Coupon items 10/1, 10/2, 11/1; order items 1/1, 1/2, 2/1, 3/1, 4/1; fuellings 100-102.
  const std::vector<double> antes{60, 60, 60, 60, 1, 60, 60, 0, 0, 0, 0};
  // The last of the three updates fails on a cost of 99.
  RecusarInsercao("BICOSABASTHIST", "NEW.VL_CUSTO = 99", "UPDATE");
  // The refusal is tied to the value 99, so the later calls with 45.5 pass while it is still in
  // place.
  EXPECT_ANY_THROW(cashier::AlterarCustoProduto(Dm(), {7, kInicio, kFim}, 99));
  EXPECT_EQ(TodosCustos(), antes);  // the coupon and order updates rolled back too

  // Must neither throw nor change a row, the same as the reversed period in the sales list.
  cashier::AlterarCustoProduto(Dm(), {7, kFim, kInicio}, 45.5);  // the period reversed
  EXPECT_EQ(TodosCustos(), antes);
  cashier::AlterarCustoProduto(Dm(), {7, kInicio, kFim}, 45.5);
  // The note's order 2 and the fuelling 100 without a coupon are rewritten too.
  EXPECT_EQ(TodosCustos(), (std::vector<double>{45.5, 45.5, 60, 45.5, 1, 45.5, 60, 0, 45.5, 0, 0}));
}

TEST_F(HistoricoProdutoTest, ScreensOpenOnTheProductAndRewriteTheCost) {
  int vistos = 0;
  // The handlers are registered before the screens are opened and run while each one is up; the
  // result they return is the screen's answer.
  modais_.On<cashier::TFormConsultaVendasProduto>([&](cashier::TFormConsultaVendasProduto& tela) {
    ++vistos;
    EXPECT_EQ(tela.Data1->date(), QDate::currentDate().addDays(-30));
    EXPECT_EQ(tela.NomeProduto->text().toStdString(), "GAS P13");
    // The screen opens on the last 30 days, which do not hold the seeded rows of March 2024.
    tela.Data1->setDate(QDate(2024, 3, 1));
    tela.data2->setDate(QDate(2024, 3, 5));
    tela.AdvGlowButton11Click();
    EXPECT_EQ(tela.sqlConsulta.RecordCount(), 3);
    tela.EditGrade->setText("TOPAZ");
    tela.EditGradePropertiesChange();
    EXPECT_EQ(tela.sqlConsulta.RecordCount(), 1);

    // Replaces the question for the new cost, so the button runs without waiting for input. A cost
    // of 0 is refused with a message.
    tela.PerguntarCusto = [] { return QString("0"); };
    tela.AdvGlowButton1Click();
    EXPECT_TRUE(mensagens_.Saw("Valor de custo inválido!"));
    tela.PerguntarCusto = [] { return QString("12,50"); };
    tela.AdvGlowButton1Click();
    EXPECT_DOUBLE_EQ(tela.sqlConsulta.FieldByName("VL_CUSTO").AsFloat(), 12.5);  // reloaded, still filtered
    EXPECT_EQ(tela.sqlConsulta.RecordCount(), 1);

    // No product 99 exists; the false result goes with the message.
    tela.CodProd->setText("99");
    EXPECT_FALSE(tela.CodProdExit());
    EXPECT_TRUE(mensagens_.Saw("Produto não encontrado!"));
    return QDialog::Rejected;
  });
  modais_.On<cashier::TFormConsultaDevolucao>([&](cashier::TFormConsultaDevolucao& tela) {
    ++vistos;
    tela.Data1->setDate(QDate(2024, 3, 1));
    // Wide enough to take in the return of 6 March.
    tela.data2->setDate(QDate(2024, 3, 31));
    tela.AdvGlowButton11Click();
    EXPECT_EQ(tela.sqlConsulta.RecordCount(), 1);
    EXPECT_EQ(tela.windowTitle().toStdString(), "Consulta Devoluções");
    return QDialog::Rejected;
  });
  cashier::AbrirHistoricoProduto(Dm(), nullptr, cashier::THistoricoProduto::Vendas, 7, "GAS P13");
  cashier::AbrirHistoricoProduto(Dm(), nullptr, cashier::THistoricoProduto::Devolucoes, 7, "GAS P13");
  // Without this count, a screen that never opened would skip all the checks in its handler and
  // the test would still pass.
  EXPECT_EQ(vistos, 2);
  // The grade filter left one coupon item on view, yet the fuelling got the new cost too: the
  // rewrite goes by product and period, not by the rows shown.
  EXPECT_EQ(Custos("SELECT VL_CUSTO FROM BICOSABASTHIST WHERE ID = 100"), std::vector<double>{12.5});
}

}  // namespace
