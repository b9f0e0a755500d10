// The order desk's look-ups and vehicle registration on the business
// database, without a screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/db/Insert.h"
#include "platform/db/Query.h"
#include "sales/ConsultasPedido.h"
#include "tests/db/DatabaseTest.h"

namespace {

using db::fixture::DatabaseTest;
using sales::TVeiculoCliente;

// Runs the order desk's look-ups against a test database that starts each test with two customers,
// one document stored as bare digits and the other with its mask. The vehicle tests register
// plates through the sales functions, then ask for the owner or read the table to see what was
// stored. The customer tests look the same table up by document, by number and by the start of the
// name.
class ConsultasPedidoTest : public DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    for (const auto& [id, nome, documento] : {std::tuple{1, "ANA SILVA", "12345678909"},
                                              std::tuple{2, "BRUNO COSTA", "11.222.333/0001-81"}})
      db::InsertRow(Conn(), "CLIENTES",
                    {{"ID", id}, {"TIPO_CAD", 1}, {"RAZAOSOCIAL", std::string(nome)},
                     {"CPF_CNPJ", std::string(documento)}});
  }

  // Counts the rows of a plate, which shows whether a transfer changed the existing vehicle or
  // added a second one.
  int VeiculosDaPlaca(const std::string& placa) {
    return static_cast<int>(
        Conn().ExecScalar("SELECT COUNT(*) FROM CLIENTES_VEICULO WHERE PLACA = :P", {{"P", placa}}).AsInteger());
  }
};

TEST_F(ConsultasPedidoTest, UmVeiculoCadastradoTemDonoPelaPlacaEmQualquerCaixa) {
  // A plate nobody registered yields an empty optional, so callers have to test the result before
  // using it.
  EXPECT_FALSE(sales::DonoDoVeiculo(Conn(), "ABC1D23"));
  sales::CadastrarVeiculo(Conn(), TVeiculoCliente{"ABC1D23", "2019", "FIAT", "UNO", 1});

  const auto dono = sales::DonoDoVeiculo(Conn(), "abc1d23");
  ASSERT_TRUE(dono);
  EXPECT_EQ(dono->Cliente, 1);
  EXPECT_EQ(dono->Nome, "ANA SILVA");
  // Read straight from the table, so that the stored year, make and model are checked
  // independently of DonoDoVeiculo.
  db::TQuery gravado(Conn());
  gravado.SetSQL("SELECT ANO, MARCA, MODELO FROM CLIENTES_VEICULO WHERE PLACA = 'ABC1D23'");
  gravado.Open();
  EXPECT_EQ(gravado.FieldByName("ANO").AsString(), "2019");
  EXPECT_EQ(gravado.FieldByName("MARCA").AsString(), "FIAT");
  EXPECT_EQ(gravado.FieldByName("MODELO").AsString(), "UNO");
}

TEST_F(ConsultasPedidoTest, ATransferenciaMudaSoOVeiculoDaPlaca) {
  sales::CadastrarVeiculo(Conn(), TVeiculoCliente{"ABC1D23", "2019", "FIAT", "UNO", 1});
  sales::CadastrarVeiculo(Conn(), TVeiculoCliente{"XYZ9W87", "2020", "VW", "GOL", 1});

  // The plate is given in lower case on purpose, and customer 1 owns a second vehicle: an update
  // by owner instead of by plate would move both.
  sales::TransferirVeiculo(Conn(), "abc1d23", 2);

  EXPECT_EQ(sales::DonoDoVeiculo(Conn(), "ABC1D23")->Cliente, 2);
  EXPECT_EQ(sales::DonoDoVeiculo(Conn(), "ABC1D23")->Nome, "BRUNO COSTA");
  EXPECT_EQ(sales::DonoDoVeiculo(Conn(), "XYZ9W87")->Cliente, 1);
  EXPECT_EQ(VeiculosDaPlaca("ABC1D23"), 1);
}

TEST_F(ConsultasPedidoTest, UmVeiculoDeClienteExcluidoTemDonoSemNome) {
  // Customer 9 has no row in CLIENTES. The vehicle must still be found, with an empty name, or it
  // would look like an unregistered plate.
  sales::CadastrarVeiculo(Conn(), TVeiculoCliente{"ABC1D23", "2019", "FIAT", "UNO", 9});
  const auto dono = sales::DonoDoVeiculo(Conn(), "ABC1D23");
  ASSERT_TRUE(dono);
  EXPECT_EQ(dono->Cliente, 9);
  EXPECT_EQ(dono->Nome, "");
}

TEST_F(ConsultasPedidoTest, OClienteSeAchaPeloDocumentoComOuSemMascara) {
  struct Caso {
    const char* numero;
    const char* formatado;
    std::optional<std::int64_t> cliente;
  };
  // Each search passes both spellings, since the table may hold either: customer 1 is stored
  // without the mask and customer 2 with it.
  for (const Caso& caso : {Caso{"12345678909", "123.456.789-09", 1}, Caso{"11222333000181", "11.222.333/0001-81", 2},
                           Caso{"99999999999", "999.999.999-99", std::nullopt}}) {
    SCOPED_TRACE(caso.numero);
    EXPECT_EQ(sales::ClientePorDocumento(Conn(), caso.numero, caso.formatado), caso.cliente);
  }
  ASSERT_TRUE(sales::ClienteDoPedido(Conn(), 2));
  EXPECT_EQ(sales::ClienteDoPedido(Conn(), 2)->Nome, "BRUNO COSTA");
  EXPECT_FALSE(sales::ClienteDoPedido(Conn(), 3));
}

// "%", "_" and "\\" typed in the customer search are characters like any
// other: they listed every customer.
TEST_F(ConsultasPedidoTest, ACustomerNameIsSearchedForAsTyped) {
  db::InsertRow(Conn(), "CLIENTES", {{"ID", 3}, {"TIPO_CAD", 1}, {"RAZAOSOCIAL", std::string("C_A 100% LTDA")}});
  struct Caso {
    const char* nome;
    std::vector<std::int64_t> clientes;
  };
  // The text must match the start of the name, regardless of case: "a" finds ANA SILVA but not
  // BRUNO COSTA, and "%" finds nothing although customer 3 has one further on. "_NA" would find
  // ANA if "_" still stood for any character.
  for (const Caso& caso : {Caso{"%", {}}, Caso{"_", {}}, Caso{"\\", {}}, Caso{"C_", {3}}, Caso{"C_A 100%", {3}},
                           Caso{"a", {1}}, Caso{"_NA", {}}}) {
    SCOPED_TRACE(caso.nome);
    db::TQuery consulta(Conn());
    sales::BuscarClientesPorNome(consulta, caso.nome);
    std::vector<std::int64_t> clientes;
    // The query is walked without an Open here, because BuscarClientesPorNome hands it over
    // already opened.
    for (consulta.First(); !consulta.Eof(); consulta.Next()) clientes.push_back(consulta.FieldByName("ID").AsInteger());
    EXPECT_EQ(clientes, caso.clientes);
  }
}

}  // namespace
