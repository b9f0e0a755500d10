// The conference result on the seeded day, per attendant, compared with
// figures worked out by hand (see DiaCaixa.h), and its detail lists.

#include <gtest/gtest.h>

#include <map>

#include "cashier/ConferenciaCaixa.h"
#include "cashier/tests/DiaCaixa.h"

namespace {

using cashier::TConferenciaCaixa;
using cashier::TListaCaixas;

// Rows of a two-column list (description, value) as a map.
std::map<std::string, double> Linhas(db::TDataSet& ds) {
  std::map<std::string, double> linhas;
  // Rows with the same description are added together, so the map can have fewer entries than the
  // list has rows.
  for (ds.First(); !ds.Eof(); ds.Next()) linhas[ds.FieldByName("DESCRICAO").AsString()] += ds.FieldByName("VALOR").AsFloat();
  return linhas;
}

// Fixture with a conference already set to opening 10 of the seeded day. A test that needs another
// opening calls DefinirCaixas again before it calculates or loads.
class ConferenciaCaixaTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    // Built only after the base SetUp, because it takes the database from the data module; this is
    // why the member is a pointer.
    conferencia_ = std::make_unique<TConferenciaCaixa>(Dm().RESTDataBase);
    conferencia_->DefinirCaixas(TListaCaixas("10"));
  }
  TConferenciaCaixa& C() { return *conferencia_; }

  std::unique_ptr<TConferenciaCaixa> conferencia_;
};

// Expected figures for one attendant, where vendedor 0 stands for the whole opening. The maps must
// hold the complete set of lines, since their sizes are compared too.
struct CasoResultado {
  const char* nome;
  int vendedor;
  std::map<std::string, double> vendas;      // sales lines
  std::map<std::string, double> financeiro;  // physical-cash lines
  double afericaoLT, afericaoVL, cancelamentos, descontos, acrescimos;
  double sobra, falta, fisico;
  const char* diferenca;
  int cor;
};

TEST_F(ConferenciaCaixaTest, ResultForTheWholeOpeningAndForEachAttendant) {
  const CasoResultado casos[] = {
      {"TODOS", 0,
       {{"GASOLINA COMUM", 172.80}, {"ETANOL", 135.96}, {"VENDAS DE PRODUTOS", 60.00}},
       {{"DINHEIRO", 120.00}, {"LANCHE", 10.00}, {"SOBRA", 30.00}, {"FALTA", 50.00}, {"VALE", 150.00},
        {"CHEQUE", 50.00}, {"ELO DEBITO", 77.00}, {"PIX", 15.96}},
       5, 28.95, 5.00, 1.40, 1.30, 30, 50, 442.96, "SOBRA R$ 74,20", cashier::kCorSobra},
      // ANA's two cards both count: 172,80 of gasoline and the 57,00 card of coupon 101.
      {"ANA", 1,
       {{"GASOLINA COMUM", 172.80}, {"VENDAS DE PRODUTOS", 10.00}},
       {{"DINHEIRO", 100.00}, {"SOBRA", 30.00}, {"VALE", 50.00}, {"ELO DEBITO", 57.00}},
       0, 0, 0, 0.50, 0, 30, 0, 177.00, "FALTA R$ 5,80", cashier::kCorFalta},
      // BETO: both 50,00 vouchers of coupon 102 count, each once.
      {"BETO", 2,
       {{"ETANOL", 120.00}, {"VENDAS DE PRODUTOS", 30.00}},
       {{"FALTA", 50.00}, {"VALE", 100.00}, {"CHEQUE", 50.00}},
       5, 28.95, 5.00, 0, 1.00, 0, 50, 200.00, "SOBRA R$ 50,00", cashier::kCorSobra},
  };
  for (const CasoResultado& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The same object serves the three cases in turn, so each calculation has to replace the lines
    // and sums of the one before.
    C().CalcularResultado(caso.vendedor);
    const std::map<std::string, double> vendas = Linhas(C().cdsENTRADAS);
    // Equal sizes plus a lookup of each expected name rule out an unexpected line. The lookups use
    // at(), which throws when a name is missing.
    ASSERT_EQ(vendas.size(), caso.vendas.size());
    for (const auto& [descricao, valor] : caso.vendas) EXPECT_NEAR(vendas.at(descricao), valor, 1e-9) << descricao;
    const std::map<std::string, double> financeiro = Linhas(C().cdsFinanceiro);
    ASSERT_EQ(financeiro.size(), caso.financeiro.size());
    for (const auto& [descricao, valor] : caso.financeiro)
      EXPECT_NEAR(financeiro.at(descricao), valor, 1e-9) << descricao;
    // The 5 litre calibration is reported here, in litres and in value, and is not part of the
    // sales lines.
    EXPECT_NEAR(C().FAfericaoLT, caso.afericaoLT, 1e-9);
    EXPECT_NEAR(C().FAfericaoVL, caso.afericaoVL, 1e-9);
    EXPECT_NEAR(C().FCancelamentos, caso.cancelamentos, 1e-9);
    EXPECT_NEAR(C().FDescontos, caso.descontos, 1e-9);
    EXPECT_NEAR(C().FAcrescimos, caso.acrescimos, 1e-9);
    EXPECT_NEAR(C().ContasPostoSobra, caso.sobra, 1e-9);
    EXPECT_NEAR(C().ContasPostoFalta, caso.falta, 1e-9);
    // The totals are derived from the last calculation, so they are read after it.
    const cashier::TTotaisConferencia t = C().Totais();
    EXPECT_NEAR(t.Fisico, caso.fisico, 1e-9);
    EXPECT_EQ(t.TextoDiferenca, caso.diferenca);
    EXPECT_EQ(t.Cor, caso.cor);
  }
}

TEST_F(ConferenciaCaixaTest, SalesLinesAreNumberedInOrderAndTheShopLineIsAlwaysThere) {
  // No seeded row belongs to opening 999, so this is the empty case: one shop line of zero,
  // numbered 1, and a difference of zero that reads as OK.
  C().DefinirCaixas(TListaCaixas("999"));
  C().CalcularResultado(0);
  ASSERT_EQ(C().cdsENTRADAS.RecordCount(), 1);
  C().cdsENTRADAS.First();
  EXPECT_EQ(C().cdsENTRADAS.FieldByName("DESCRICAO").AsString(), "VENDAS DE PRODUTOS");
  EXPECT_EQ(C().cdsENTRADAS.FieldByName("ORDEM").AsInteger(), 1);
  const cashier::TTotaisConferencia t = C().Totais();
  EXPECT_EQ(t.TextoVendas, "Total das Vendas R$ 0,00");
  EXPECT_EQ(t.TextoFisico, "Total do Caixa Físico R$ 0,00");
  EXPECT_EQ(t.TextoDiferenca, "CAIXA OK!");

  // Switching the same object to another opening must leave nothing of the empty result behind.
  C().DefinirCaixas(TListaCaixas("10"));
  C().CalcularResultado(0);
  std::vector<std::string> ordem;
  for (C().cdsENTRADAS.First(); !C().cdsENTRADAS.Eof(); C().cdsENTRADAS.Next())
    ordem.push_back(C().cdsENTRADAS.FieldByName("DESCRICAO").AsString());
  // ETANOL comes ahead of GASOLINA COMUM although gasoline has the lower product and nozzle
  // number, and the shop line closes the list.
  EXPECT_EQ(ordem, (std::vector<std::string>{"ETANOL", "GASOLINA COMUM", "VENDAS DE PRODUTOS"}));
}

TEST_F(ConferenciaCaixaTest, TheDifferenceAndItsLabel) {
  struct Caso {
    double vendas, fisico, falta, sobra;
    const char* texto;
    int cor;
  };
  // The difference is physical + shortage - surplus - sales. In the third case 950 + 50 - 1000 =
  // 0, and in the fourth 1050 - 50 - 1000 = 0. The value 0.125 is exact in binary, so it is a true
  // half and shows the rounding: 0,12 and not 0,13.
  const Caso casos[] = {
      {1000.00, 999.99, 0, 0, "FALTA R$ 0,01", cashier::kCorFalta},
      {1000.00, 1000.01, 0, 0, "SOBRA R$ 0,01", cashier::kCorSobra},
      {1000.00, 950.00, 50.00, 0, "CAIXA OK!", cashier::kCorCaixaOk},  // a debit entry raises the physical
      {1000.00, 1050.00, 0, 50.00, "CAIXA OK!", cashier::kCorCaixaOk},  // a credit entry lowers it
      {1234.565, 0, 0, 0, "FALTA R$ 1.234,56", cashier::kCorFalta},     // half to the even cent
      {0.125, 0, 0, 0, "FALTA R$ 0,12", cashier::kCorFalta},
  };
  for (const Caso& c : casos) {
    const cashier::TTotaisConferencia t = cashier::CalcularTotais(c.vendas, c.fisico, c.falta, c.sobra);
    EXPECT_EQ(t.TextoDiferenca, c.texto) << c.vendas << " " << c.fisico;
    EXPECT_EQ(t.Cor, c.cor);
  }
}

// An opening whose sales went through the order desk is not in the
// coupons: the conference never calls it OK and says where it is conferred.
TEST_F(ConferenciaCaixaTest, OrdersPaidAtTheDeskAreNotCalledOk) {
  const std::string pedidos = "PEDIDO(S) PAGO(S) NO BALCÃO: CONFERIR NO \"RELATÓRIO DO CAIXA\" DOS PEDIDOS";
  // The last argument is the number of orders paid at the desk. With no difference, the notice and
  // its own colour take the place of "CAIXA OK!".
  cashier::TTotaisConferencia t = cashier::CalcularTotais(0, 0, 0, 0, 2);
  EXPECT_EQ(t.TextoDiferenca, "2 " + pedidos);
  EXPECT_EQ(t.Cor, cashier::kCorPedidos);
  // A real difference keeps its text and colour, and the notice is only appended: 100 - 90 = 10
  // short, with one order.
  t = cashier::CalcularTotais(100, 90, 0, 0, 1);
  EXPECT_EQ(t.TextoDiferenca, "FALTA R$ 10,00 - 1 " + pedidos);
  EXPECT_EQ(t.Cor, cashier::kCorFalta);

  // Counted from the opening: paid at the desk, live, no front-end coupon.
  C().DefinirCaixas(TListaCaixas("999"));
  // Inserts an order of opening 999. The extra text supplies the last three columns as raw SQL:
  // cancelled flag, payment time and coupon number.
  const auto pedido = [this](int id, const char* extra) {
    Conn().ExecSQL(std::string("INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, ID_LOJA, DATA_ABERTURA, ID_CAIXA, "
                               "CANCELADO, DATA_PAG, COO) VALUES (:ID, 'P', 1, CURRENT_TIMESTAMP, 999, ") +
                       extra + ")",
                   {{"ID", id}});
  };
  pedido(1, "'N', CURRENT_TIMESTAMP, NULL");
  pedido(2, "'N', CURRENT_TIMESTAMP, NULL");
  pedido(3, "'S', CURRENT_TIMESTAMP, NULL");  // cancelled
  pedido(4, "'N', NULL, NULL");               // still open
  pedido(5, "'N', CURRENT_TIMESTAMP, 77");    // settled by a coupon: in the coupons
  C().CalcularResultado(0);
  EXPECT_EQ(C().FPedidosBalcao, 2);
  // Opening 999 has no sales and no cash, so the difference is zero and the notice stands alone.
  EXPECT_EQ(C().Totais().TextoDiferenca, "2 " + pedidos);
}

TEST_F(ConferenciaCaixaTest, AttendantsComeFromKnownCardsAndFromBleedings) {
  // DIEGO appears only through his LANCHE expense, so expenses count here as well as bleedings.
  // The unknown card XX and the bleeding with seller 0 add nobody.
  C().CarregarFrentistas();
  std::vector<std::string> nomes;
  for (C().cdsFrentistas.First(); !C().cdsFrentistas.Eof(); C().cdsFrentistas.Next())
    nomes.push_back(C().cdsFrentistas.FieldByName("NOME").AsString());
  // ANA once for her two cards; CAIO sold in the shop only and is not listed.
  EXPECT_EQ(nomes, (std::vector<std::string>{"ANA", "BETO", "DIEGO"}));
  // Locate also moves the cursor to ANA's row, which the next check reads. Of her two cards the
  // first, A1, is shown.
  ASSERT_TRUE(C().cdsFrentistas.Locate("NOME", {"ANA"}));
  EXPECT_EQ(C().cdsFrentistas.FieldByName("CARTAO").AsString(), "A1");
}

TEST_F(ConferenciaCaixaTest, TheAttendantTotalsOfThePrintoutLeaveCalibrationsOut) {
  // The attendant query read below is expected to be filled by this call.
  C().CalcularResultado(0);
  std::map<std::string, std::pair<double, double>> totais;
  db::TQuery& frentistas = C().sqlFrentista;
  for (frentistas.First(); !frentistas.Eof(); frentistas.Next())
    totais[frentistas.FieldByName("NOME").AsString()] = {frentistas.FieldByName("QTD").AsFloat(),
                                                         frentistas.FieldByName("VALOR").AsFloat()};
  // BETO: 30 l of ethanol (120,00) and a 30,00 oil; his 5 l calibration (28,95) is no sale.
  ASSERT_EQ(totais.count("BETO"), 1u);
  // QTD mixes litres and shop units: 30 litres plus 1 oil. His cancelled soft drink is left out.
  EXPECT_DOUBLE_EQ(totais["BETO"].first, 31);
  EXPECT_NEAR(totais["BETO"].second, 150.00, 1e-9);
  // Summing over all rows also covers sales without a known attendant: the 4 litres on card XX are
  // part of the 71.
  double litros = 0, valor = 0;
  for (const auto& [nome, total] : totais) {
    litros += total.first;
    valor += total.second;
  }
  // Fuel 30 + 34 litres and 308,76, shop 7 units and 60,00: the sales of the result.
  EXPECT_DOUBLE_EQ(litros, 71);
  EXPECT_NEAR(valor, 368.76, 1e-9);
}

TEST_F(ConferenciaCaixaTest, DetailLists) {
  C().CarregarCombustivel(0);
  EXPECT_EQ(C().sqlCombustivel.RecordCount(), 5);  // calibration included, opening 11 apart
  // ANA's two fuellings were made with different cards, so both cards must lead to her.
  C().CarregarCombustivel(1);
  EXPECT_EQ(C().sqlCombustivel.RecordCount(), 2);

  // Three shop items remain once the cancelled one is left out. The item on cancelled coupon 103
  // stays, since only the item's own flag counts.
  C().CarregarProdutos(0);
  EXPECT_EQ(C().sqlProdutos.RecordCount(), 3);
  // The entry of the day before is left out. One of the two rows was seeded as ELO_DEB, so the
  // list must bring both spellings to the same name.
  C().CarregarCartoes(0);
  ASSERT_EQ(C().sqlCartoes.RecordCount(), 2);
  for (C().sqlCartoes.First(); !C().sqlCartoes.Eof(); C().sqlCartoes.Next())
    EXPECT_EQ(C().sqlCartoes.FieldByName("HOST").AsString(), "ELO DEBITO");
  C().CarregarCarteiras(0);
  EXPECT_EQ(C().sqlCarteiras.RecordCount(), 1);
  // One voucher of coupon 100 and two of coupon 102; the one on cancelled coupon 103 is left out.
  C().CarregarVales(0);
  EXPECT_EQ(C().sqlVales.RecordCount(), 3);
  C().CarregarVales(2);
  ASSERT_EQ(C().sqlVales.RecordCount(), 2);
  EXPECT_EQ(C().sqlVales.FieldByName("VENDEDOR").AsString(), "BETO");  // the coupon's first item's card
  // The LANCHE expense is listed together with the two cash bleedings.
  C().CarregarSangrias(0);
  EXPECT_EQ(C().sqlSangrias.RecordCount(), 3);
  C().CarregarFaltaSobra(2);
  EXPECT_EQ(C().sqlFaltaSobra.RecordCount(), 1);
  // Each item is repeated for each tender of its coupon, so adding up item values over these rows
  // would count some of them more than once.
  C().CarregarVendasFormas();
  // Items not cancelled of coupons not cancelled, times their tenders: 100 (2x2), 101 (1),
  // 102 (2x3), 104 (1).
  EXPECT_EQ(C().sqlVendasFormas.RecordCount(), 12);
}

TEST_F(ConferenciaCaixaTest, EverySaleIsListedWellBeyondAThousandRows) {
  {
    db::TTransaction t(Conn());
    // 1100 coupons with their own serial and opening 12, so they mix with no seeded row. One item
    // and one tender each give exactly one listed row per coupon.
    for (int coo = 1000; coo < 2100; ++coo) {
      const std::string c = std::to_string(coo);
      Sql("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, CANCELADO) VALUES (" + c + ", 'S2', 12, 'N')");
      Sql("INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_CAIXA, DESCRICAO, VALOR_LIQ, CANCELADO) VALUES (" + c +
          ", 'S2', 1, 12, 'AGUA', 2.50, 'N')");
      Sql("INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, VALOR, ID_CAIXA, DESCRICAO) VALUES (" + c +
          ", 'S2', 1, 2.50, 12, 'DINHEIRO')");
    }
    t.Commit();
  }
  C().DefinirCaixas(TListaCaixas("12"));
  C().CarregarVendasFormas();
  EXPECT_EQ(C().sqlVendasFormas.RecordCount(), 1100);
}

TEST_F(ConferenciaCaixaTest, SeveralOpeningsAreBoundOneParameterEach) {
  // The entry that is not a number is dropped and the blanks are ignored; the remaining ids keep
  // their order.
  const TListaCaixas lista("10, 11, x, 12");
  EXPECT_EQ(lista.Ids(), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(lista.Condicao("C.ID_CAIXA"), "C.ID_CAIXA IN (:CX0, :CX1, :CX2)");
  // An empty list becomes a condition that is never true, so it selects no rows instead of all of
  // them, and no empty IN list reaches the SQL.
  EXPECT_EQ(TListaCaixas("").Condicao("ID_CAIXA"), "1 = 0");

  C().DefinirCaixas(TListaCaixas("10, 11"));
  C().CalcularResultado(0);
  const std::map<std::string, double> vendas = Linhas(C().cdsENTRADAS);
  // Opening 11 adds its single 100 litre fuelling of 579,00 to the 172,80 of opening 10.
  EXPECT_NEAR(vendas.at("GASOLINA COMUM"), 172.80 + 579.00, 1e-9);
}

}  // namespace
