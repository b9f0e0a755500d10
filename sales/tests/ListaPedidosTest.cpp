// The order desk's list: type, dates, search fields and the open / closed
// / cancelled choice.

#include <gtest/gtest.h>

#include "sales/ListaPedidos.h"
#include "sales/tests/PedidoFixture.h"

namespace {

using rtl::TDateTime;

// Works on six orders that differ in one or two points each, so a wrong condition in the list's
// query shows up as an extra or a missing number.
class ListaPedidosTest : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    hoje_ = TDateTime::Today();
    Pedido("D", 15, "ANA LIMA", "N", false);
    Pedido("P", 15, "ANA LIMA", "N", false);
    Pedido("D", 16, "BRUNO", "N", true);
    Pedido("D", 17, "CARLA", "S", false);
    Pedido("D", 18, "CARLA", "S", true);
    Pedido("R", 3, "", "N", false, "mesa 4");
    // Order D 15 has two live rows, 10 + 5.5 = 15.5. The cancelled 99 and the 1000 of the pre-sale
    // with the same number are there to spoil the total if either filter is lost.
    Conn().ExecSQL("INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, TOTAL, CANCELADO) VALUES "
                   "(15, 'D', 1, 1, 10, 'N'), (15, 'D', 2, 1, 5.5, 'N'), (15, 'D', 3, 1, 99, 'S'), "
                   "(15, 'P', 1, 1, 1000, 'N')");
  }
  // Hides the fixture's Pedido() in this class. The number is also used for the customer's key and
  // inside the CPF text, so each search field has a value that belongs to one number.
  void Pedido(const std::string& tipo, int id, const std::string& nome, const std::string& cancelado,
              bool fechado, const std::string& mesa = "") {
    Conn().ExecSQL(
        "INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, NOME, CANCELADO, DATA_CADASTRO, DATA_PAG, MESA, ID_CLIENTE, "
        "CPF_CNPJ) VALUES (:ID, :T, :N, :C, :D, :P, :M, :ID, :CPF)",
        {{"ID", id}, {"T", tipo}, {"N", nome}, {"C", cancelado}, {"D", hoje_},
         {"P", fechado ? rtl::Variant(hoje_) : rtl::Variant()}, {"M", mesa}, {"CPF", "CPF" + std::to_string(id)}});
  }
  // The filter comes by value, so filling in the dates does not change the caller's copy. An unset
  // start becomes today; the end is today in each call.
  std::vector<long long> Ids(sales::TFiltroPedidos filtro) {
    filtro.Inicio = filtro.Inicio.IsZero() ? hoje_ : filtro.Inicio;
    filtro.Fim = hoje_;
    db::TQuery lista(Dm().RESTDataBase);
    sales::AbrirListaPedidos(lista, filtro);
    std::vector<long long> ids;
    for (lista.First(); !lista.Eof(); lista.Next()) ids.push_back(lista.FieldByName("ID").AsInteger());
    return ids;
  }
  TDateTime hoje_;
};

TEST_F(ListaPedidosTest, OpenClosedAndCancelled) {
  sales::TFiltroPedidos f;
  f.TipoPedido = "D";
  EXPECT_EQ(Ids(f), (std::vector<long long>{15}));
  f.Fechados = true;
  EXPECT_EQ(Ids(f), (std::vector<long long>{16}));
  // Fechados is still true from the step above, yet the open order 17 is listed too.
  f.Cancelados = true;  // open and closed cancelled ones together
  EXPECT_EQ(Ids(f), (std::vector<long long>{17, 18}));
  f.Cancelados = false;
  f.Fechados = false;
  // The start now lies after the end, an empty range.
  f.Inicio = hoje_.IncDay(1);  // a calendar date after today
  EXPECT_TRUE(Ids(f).empty());
  f.Inicio = {};
  f.PorFechamento = true;
  EXPECT_TRUE(Ids(f).empty());  // open orders have no closing date
}

// Opens the query itself, without Ids, because it needs the TOTAL column and its display format.
TEST_F(ListaPedidosTest, TotalOfTheLiveItemsOfTheSameTypeOnly) {
  db::TQuery lista(Dm().RESTDataBase);
  sales::TFiltroPedidos f;
  f.TipoPedido = "D";
  f.Inicio = f.Fim = hoje_;
  sales::AbrirListaPedidos(lista, f);
  ASSERT_EQ(lista.RecordCount(), 1);
  EXPECT_EQ(lista.FieldByName("TOTAL").AsCurrency(), rtl::Currency::FromDouble(15.5));
  EXPECT_EQ(lista.FieldByName("TOTAL").DisplayText(), "15,50");
}

TEST_F(ListaPedidosTest, SearchFields) {
  sales::TFiltroPedidos f;
  f.TipoPedido = "D";
  f.Busca = sales::TBuscaPedido::Pedido;
  f.Texto = "15";
  EXPECT_EQ(Ids(f), (std::vector<long long>{15}));
  f.Texto = "16";
  EXPECT_TRUE(Ids(f).empty());  // closed
  // The order number has to be numeric; other text is refused with an exception before any list
  // comes back.
  f.Texto = "1 OR 1=1";
  EXPECT_THROW(Ids(f), std::invalid_argument);
  f.Busca = sales::TBuscaPedido::Cliente;
  f.Texto = "15";
  EXPECT_EQ(Ids(f), (std::vector<long long>{15}));
  f.Busca = sales::TBuscaPedido::CpfCnpj;
  f.Texto = "CPF15";
  EXPECT_EQ(Ids(f), (std::vector<long long>{15}));
  f.Busca = sales::TBuscaPedido::Nome;
  // Lower case finds "ANA LIMA". BRUNO and CARLA do not contain "an", and their orders are closed
  // or cancelled anyway.
  f.Texto = "an";
  EXPECT_EQ(Ids(f), (std::vector<long long>{15}));
  // Blank text counts as no search, so the open order is listed again.
  f.Texto = "  ";
  EXPECT_EQ(Ids(f), (std::vector<long long>{15}));
  f.Texto = "X' OR 'A'='A";
  EXPECT_TRUE(Ids(f).empty());
  // As wildcards, "%" would match any name and "_N" would match "ANA". An empty result shows that
  // they are taken literally.
  for (const char* curinga : {"%", "_N", "\\"}) {  // characters like any other
    f.Texto = curinga;
    EXPECT_TRUE(Ids(f).empty()) << curinga;
  }

  f.TipoPedido = "R";
  f.Busca = sales::TBuscaPedido::Mesa;
  // The table was stored as "mesa 4", so this search ignores case as well.
  f.Texto = "MESA 4";
  EXPECT_EQ(Ids(f), (std::vector<long long>{3}));
}

}  // namespace
