// The worksheet's reports: the profit of a period (fuels, products per
// group, expenses, card fees) and the list of entries and exits, read back
// from their PDFs; printing changes no product.

#include <gtest/gtest.h>

#include "fuel/screens/FrmRelDespesasPlanilha.h"
#include "fuel/screens/FrmRelEstoqueTurno.h"
#include "fuel/screens/FrmRelVendasGeralPlanilha.h"
#include "fuel/ImportaCaixa.h"
#include "fuel/tests/TurnoPlanilha.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "tests/TestSupport.h"

namespace {

using cashier_test::kDia;

class RelatoriosPlanilhaTest : public fuel_test::TurnoPlanilhaTest {
protected:
  std::string Pdf(report::TPreparedReport& r, const char* nome) {
    const std::string arquivo = TempFolder() + "/" + nome;
    report::TOutputRequest pedido;
    pedido.Kind = report::TOutputKind::Pdf;
    pedido.FileName = arquivo;
    report::SendPrepared(r, pedido);
    return testing_support::PdfText(arquivo);
  }
  static void Contem(const std::string& texto, std::initializer_list<const char*> esperados) {
    for (const char* e : esperados) EXPECT_NE(texto.find(e), std::string::npos) << e << "\n" << texto;
  }
};

TEST_F(RelatoriosPlanilhaTest, ProfitOfThePeriod) {
  // Gasoline costs 5,00 a litre on average, ethanol 4,00 (tanks 1 and 2); the
  // soft drink costs 2,00 (average cost 0: its cost price counts), the oil 20,00.
  Sql("INSERT INTO TANQUES (NRTANQUE, ID_PRODUTO, ID_CONTRIBUINTE) VALUES (1, 1, 1)");
  Sql("INSERT INTO TANQUES (NRTANQUE, ID_PRODUTO, ID_CONTRIBUINTE) VALUES (2, 2, 1)");
  Sql("UPDATE PRODUTOS SET VALOR_CUSTO_MEDIO = 5 WHERE ID = 1");
  Sql("UPDATE PRODUTOS SET VALOR_CUSTO_MEDIO = 4 WHERE ID = 2");
  Sql("UPDATE PRODUTOS SET VALOR_CUSTO_MEDIO = 0, VALOR_CUSTO = 2, ID_GRUPO = NULL WHERE ID = 3");
  Sql("UPDATE PRODUTOS SET VALOR_CUSTO_MEDIO = 20 WHERE ID = 4");
  const int turno = fuel::ImportarCaixas(Dm(), {10, 11}, {kDia, "MANHÃ"});
  Planilha().AbrirPeriodo(3, 2024, 1);
  ASSERT_TRUE(Planilha().IrParaTurno(turno));
  Planilha().LancarMovimento("DESPESA", "D", "LANCHE", 20, 2);
  Planilha().LancarMovimento("FALTA", "D", "FALTA", 5, 2);  // not an expense
  // A payment of 100,00 from the ELO acquirer (customer 60, fee 2 %).
  db::TParams p;
  p.Add("D").SetAsDate(kDia);
  Conn().ExecSQL("INSERT INTO TNOTADUPLICATA_REC (HANDLE, FK_CLIENTE, NVALOR, DATA_PAG_ULT, SEQUENCIAL) "
                 "VALUES (2, 60, 100, :D, 1)",
                 p);

  const fuel::TLucroPeriodo lucro = fuel::LerLucro(Dm(), kDia, kDia);
  // Gasoline: nozzle 001 130 l x 0,79 = 102,70, nozzle 003 0 l; ethanol 34 l x (3,99 - 4) = -0,34.
  EXPECT_NEAR(lucro.TotalCombustiveis(), 102.36, 1e-9);
  // Products: soft drinks 6 x 2 = 12 against 30,00 -> 18,00; oil 30 - 20 = 10,00.
  EXPECT_NEAR(lucro.TotalProdutos(), 28.00, 1e-9);
  EXPECT_DOUBLE_EQ(lucro.TotalDespesas(), 20);
  EXPECT_DOUBLE_EQ(lucro.TotalTaxas(), 2);
  EXPECT_TRUE(lucro.Posto);
  report::TPreparedReport r = fuel::PrepararLucro(lucro, kDia, kDia);  // (pdftotext joins the two blanks)
  Contem(Pdf(r, "lucro.pdf"), {"Relatório de Lucro de 05/03/2024 até 05/03/2024", "TOTAL COMBUSTÍVEIS", "102,36",
                               "Totais Gerais", "28,00", "TOTAL DESPESAS GERAL", "20,00", "ELO", "TOTAL CARTÕES",
                               "(+)LUCRO COMBUSTIVEIS", "(=)LUCRO BRUTO", "130,36", "(=)LUCRO LÍQUIDO", "108,36"});
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_CUSTO_MEDIO FROM PRODUTOS WHERE ID = 3"), 0);  // printing writes nothing

  // Not a fuel station: no fuel line, the fuels still count.
  Sql("UPDATE CONTRIBUINTE SET RAMO = 1");
  const fuel::TLucroPeriodo loja = fuel::LerLucro(Dm(), kDia, kDia);
  report::TPreparedReport semPosto = fuel::PrepararLucro(loja, kDia, kDia);
  const std::string texto = Pdf(semPosto, "loja.pdf");
  EXPECT_EQ(texto.find("(+)LUCRO COMBUSTIVEIS"), std::string::npos);
  EXPECT_NE(texto.find("130,36"), std::string::npos);
}

// The fuels' average cost comes from the period's inbound notes: gross value
// plus ICMS-ST over the quantity, per product of the company; everything else
// keeps its stored cost.
TEST_F(RelatoriosPlanilhaTest, TheFuelsCostComesFromThePeriodsInboundNotes) {
  Sql("INSERT INTO TANQUES (NRTANQUE, ID_PRODUTO, ID_CONTRIBUINTE) VALUES (1, 1, 1)");
  Sql("UPDATE PRODUTOS SET ID_CONTRIBUINTE = 1, VALOR_CUSTO_MEDIO = 9");
  Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA, ID_CONTRIBUINTE, VALOR_CUSTO_MEDIO) "
      "VALUES (7, '2', 'DIESEL OUTRA LOJA', 6, 2, 9)");
  Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA, ID_CONTRIBUINTE, VALOR_CUSTO_MEDIO) "
      "VALUES (8, '2', 'DIESEL S10', 6, 1, 9)");
  const struct {
    int nota;
    const char* tipo;
    rtl::TDateTime emissao;
  } notas[] = {{1, "2", kDia + 0.5}, {2, "2", kDia}, {3, "1", kDia}, {4, "2", kDia.IncDay(-1)}};
  for (const auto& n : notas)
    Conn().ExecSQL("INSERT INTO TNOTA (HANDLE, CTIPONFE, DDATAEMIT, ID_CONTRIBUINTE) VALUES (:H, :T, :D, 1)",
                   {{"H", n.nota}, {"T", n.tipo}, {"D", n.emissao}});
  const struct {
    int item, nota, produto;
    double quantidade, bruto, st;
  } itens[] = {
      {1, 1, 1, 1000, 4800, 200},  // gasoline: 5000 + 2600 over 1500 l
      {2, 2, 1, 500, 2600, 0},
      {3, 3, 1, 100, 100, 0},      // an outbound note does not count
      {4, 4, 1, 100, 100, 0},      // nor one issued before the period
      {5, 1, 2, 0, 0, 0},          // ethanol: no quantity, no cost
      {6, 1, 3, 10, 20, 0},        // not a fuel
      {7, 1, 7, 100, 500, 0},      // another company's fuel
      {8, 2, 8, 200, 1000, 50},    // diesel: 1050 over 200 l
  };
  for (const auto& i : itens)
    Conn().ExecSQL("INSERT INTO TNOTAITEM (HANDLE, TNOTA, FK_PRODUTO, NQTDECOMERCIALIZADA, NVLRBRUTOPRODUTO, "
                   "NICMS_VICMSST) VALUES (:H, :N, :P, :Q, :B, :S)",
                   {{"H", i.item}, {"N", i.nota}, {"P", i.produto}, {"Q", i.quantidade}, {"B", i.bruto}, {"S", i.st}});

  EXPECT_EQ(fuel::AtualizarCustoMedio(Dm(), kDia, kDia), 2);
  const struct {
    int produto;
    double custo;
  } esperados[] = {{1, 7600.0 / 1500}, {2, 9}, {3, 9}, {4, 9}, {7, 9}, {8, 5.25}};
  for (const auto& e : esperados)
    EXPECT_NEAR(Valor("SELECT VALOR_CUSTO_MEDIO FROM PRODUTOS WHERE ID = " + std::to_string(e.produto)), e.custo,
                1e-4)
        << e.produto;

  // The report prices the fuel sold at that cost.
  const int turno = fuel::ImportarCaixas(Dm(), {10}, {kDia, "MANHÃ"});
  ASSERT_GT(turno, 0);
  const fuel::TLucroPeriodo lucro = fuel::LerLucro(Dm(), kDia, kDia);
  ASSERT_FALSE(lucro.Combustiveis.empty());
  for (const fuel::TLucroCombustivel& c : lucro.Combustiveis) {
    if (c.DESCRICAO.find("GASOLINA") != std::string::npos) {
      EXPECT_NEAR(c.PRECO_COMPRA, 7600.0 / 1500, 1e-4);
    }
  }
}

TEST_F(RelatoriosPlanilhaTest, EntriesAndExitsList) {
  const int turno = fuel::ImportarCaixas(Dm(), {10}, {kDia, "MANHÃ"});
  Planilha().AbrirPeriodo(3, 2024, 1);
  ASSERT_TRUE(Planilha().IrParaTurno(turno));
  Planilha().LancarMovimento("DESPESA", "D", "LANCHE 50% OFF", 20, 2);
  Planilha().LancarMovimento("DESPESA", "D", "LANCHE", 7, 3);
  Planilha().LancarMovimento("SOBRA", "C", "SOBRA ANA", 10, 2);

  fuel::TFiltroDespesas f;
  EXPECT_EQ(fuel::LerDespesas(Dm(), f).size(), 3u);  // entries and exits alike; the conference's rows stay out
  f.Grupo = "DESPESA";
  EXPECT_EQ(fuel::LerDespesas(Dm(), f).size(), 2u);
  f.Descricao = "50%";  // taken literally
  EXPECT_EQ(fuel::LerDespesas(Dm(), f).size(), 1u);
  f.Descricao = "'; DROP TABLE CONTAS_POSTO; --";
  EXPECT_TRUE(fuel::LerDespesas(Dm(), f).empty());
  f.Descricao.clear();
  f.Conta = 3;
  f.ContaTexto = "BANCO";
  f.Data1 = kDia;  // one date only: no period
  EXPECT_EQ(fuel::LerDespesas(Dm(), f).size(), 1u);
  EXPECT_EQ(fuel::LinhasFiltro(f), (std::vector<std::string>{"Conta: BANCO", "Grupo: DESPESA"}));
  f.Data2 = kDia;
  EXPECT_EQ(fuel::LinhasFiltro(f).back(), "Período de 05/03/2024 até 05/03/2024");
  f.Conta.reset();
  const auto linhas = fuel::LerDespesas(Dm(), f);
  ASSERT_EQ(linhas.size(), 2u);
  report::TPreparedReport r = fuel::PrepararDespesas(f, linhas);
  Contem(Pdf(r, "despesas.pdf"), {"RELATÓRIO DE DESPESAS", "Filtro(s):", "Grupo: DESPESA", "LANCHE 50% OFF",
                                  "TOTAL GERAL", "27,00"});
}

TEST_F(RelatoriosPlanilhaTest, StockSheetCountsFromTheReplenishmentQuantity) {
  Sql("UPDATE PRODUTOS SET ESTOQUE = 50, QTD_REPOSICAO = 20 WHERE ID = 3");
  Sql("UPDATE PRODUTOS SET ESTOQUE = 5, QTD_REPOSICAO = 20 WHERE ID = 4");
  Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA, ESTOQUE, INATIVO) VALUES (5, '0', 'VELHO', 1, 9, 'S')");
  Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA, ESTOQUE) VALUES (6, '0', 'ZERADO', 1, 0)");
  fuel::TFiltroEstoque f;
  const auto texto = [](const std::vector<fuel::TLinhaEstoque>& linhas) {
    std::string s;
    for (const auto& l : linhas) s += l.Produto + "=" + rtl::FormatFloat("0", l.Qtd) + ";";
    return s;
  };
  EXPECT_EQ(texto(fuel::LerEstoqueTurno(Dm(), f)), "000003-REFRIGERANTE=20;000004-OLEO MOTOR=5;000006-ZERADO=0;");
  f.SemReposicao = true;
  EXPECT_EQ(texto(fuel::LerEstoqueTurno(Dm(), f)), "000003-REFRIGERANTE=50;000004-OLEO MOTOR=5;000006-ZERADO=0;");
  f.ComEstoque = true;
  f.PorDescricao = true;
  EXPECT_EQ(texto(fuel::LerEstoqueTurno(Dm(), f)), "000004-OLEO MOTOR=5;000003-REFRIGERANTE=50;");
  f.ComEstoque = false;
  f.Zerados = true;
  EXPECT_EQ(texto(fuel::LerEstoqueTurno(Dm(), f)), "000006-ZERADO=0;");

  fuel::TFiltroEstoque modelo1;
  modelo1.Modelo = 1;
  const auto t = fuel::TitulosEstoque(modelo1, 7, kDia, "MANHÃ", "ANA");
  EXPECT_EQ(t.Titulo, "Registro do Caixa 000007 aberto no dia 05/03/2024 Turno: MANHÃ");
  EXPECT_EQ(t.Funcionarios, "Funcionário(s):ANA");
  EXPECT_EQ(t.Grupo, "Grupo: TODOS");
  report::TPreparedReport r = fuel::PrepararEstoqueTurno(modelo1, t, fuel::LerEstoqueTurno(Dm(), modelo1));
  Contem(Pdf(r, "estoque.pdf"), {"Registro do Caixa 000007", "000003-REFRIGERANTE", "5,00", "Quantide de Produtos"});
}

}  // namespace
