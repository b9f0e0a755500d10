// The row rules and figures of a fuel-book page, against figures worked
// out by hand.

#include <gtest/gtest.h>

#include <stdexcept>

#include "fuel/CalculoLMC.h"

namespace {

using namespace fuel;

TEST(CalculoLMCTest, TankNumbersAreThreeDigitsAndAnythingElseIsZero) {
  // Blanks around the number are dropped, and four digits do not fit: "1000" becomes "000", the
  // same as text or nothing.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"1", "001"}, {"007", "007"}, {" 12 ", "012"}, {"0", "000"}, {"000", "000"}, {"um", "000"}, {"", "000"},
      {"1000", "000"}};
  for (const auto& [digitado, esperado] : casos) EXPECT_EQ(NumeroTanque(digitado), esperado) << digitado;
  EXPECT_EQ(NomeTanque("1"), "TQ. 1");
}

TEST(CalculoLMCTest, TheCapacityWarningComparesThreeDecimals) {
  // 15000.0004 rounds to 15000.000, which equals the capacity and passes; 15000.001 is the
  // smallest excess that warns. The figure after the colon is the capacity, left blank when it is
  // 0.
  EXPECT_EQ(AvisoCapacidade("ABERTURA", "001", 15000.0004, 15000), "");
  EXPECT_EQ(AvisoCapacidade("ABERTURA", "001", 15000.001, 15000),
            "ESTOQUE ABERTURA TQ.001 ULTRAPASSOU O PERMITIDO: 15.000");
  EXPECT_EQ(AvisoCapacidade("FECHAMENTO", "002", 10, 0), "ESTOQUE FECHAMENTO TQ.002 ULTRAPASSOU O PERMITIDO: ");
}

TEST(CalculoLMCTest, NozzleSalesAreNeverNegative) {
  TVendaLMC v;
  v.ABERTURA = 150;
  v.FECHAMENTO = 100;
  EXPECT_THROW(ValidarVendaBico(v), std::runtime_error);
  v.FECHAMENTO = 0;  // not read yet: still no negative sales stored
  EXPECT_THROW(ValidarVendaBico(v), std::runtime_error);
  v.FECHAMENTO = 400;
  v.AFERICOES = 20;
  EXPECT_NO_THROW(ValidarVendaBico(v));
  // 400 - 150 - 20 of calibration pours = 230.
  EXPECT_DOUBLE_EQ(VendaBico(v), 230);
}

TEST(CalculoLMCTest, TheTanksKeepTheRecordedLossAndFollowTheBookStock) {
  TPaginaLMC p;
  // Tank 001 gives 1000 + 5000 - (2500 + 1500) = 2000 in the book and 1988 after the loss of 12.
  // "1" and "001" must meet as one tank across openings, purchases, closings and sales.
  p.Aberturas = {{"001", "TQ. 1", "", 1000}, {"002", "TQ. 2", "", 500}, {"003", "TQ. 3", "", 300}};
  p.Compras = {{"123", "1", rtl::TDateTime::EncodeDate(2024, 3, 1), 5000}};
  p.Fechamentos = {{"1", "TQ. 1", "", 0, -12, 0}, {"002", "TQ. 2", "", 0, 0, 0}, {"003", "TQ. 3", "x", 77, 2, 75}};
  TVendaLMC a, b, c;
  a.NRTANQUE = "001", a.VENDABICO = 2500;
  b.NRTANQUE = "1", b.VENDABICO = 1500;
  c.NRTANQUE = "002", c.VENDABICO = -40;  // a tank whose nozzles sum below zero: nothing is subtracted
  p.Vendas = {a, b, c};
  CalcularTanques(p);
  EXPECT_DOUBLE_EQ(p.Fechamentos[0].QTD_E, 2000);
  EXPECT_DOUBLE_EQ(p.Fechamentos[0].QTD, 1988);
  EXPECT_DOUBLE_EQ(p.Fechamentos[0].PERDAS, -12);
  EXPECT_EQ(p.Fechamentos[0].NRTANQUE, "001");
  EXPECT_EQ(p.Fechamentos[0].NOME, "TQ. 1");
  EXPECT_DOUBLE_EQ(p.Fechamentos[1].QTD_E, 500);
  EXPECT_DOUBLE_EQ(p.Fechamentos[1].QTD, 500);
  // Without nozzle rows the tank keeps its row.
  EXPECT_DOUBLE_EQ(p.Fechamentos[2].QTD, 77);
  EXPECT_EQ(p.Fechamentos[2].AVISO, "x");

  CalcularTotais(p, 5.0, 1000, 100);
  // 1800 + 5000 = 6800 available. The day's sales do count the -40 that tank 002 ignored: 2500 +
  // 1500 - 40 = 3960, leaving 2840 in the book. The losses add up to -12 + 0 + 2 = -10.
  EXPECT_DOUBLE_EQ(p.Totais.ESTOQUEABERTURA, 1800);
  EXPECT_DOUBLE_EQ(p.Totais.TOTALRECEBIDO, 5000);
  EXPECT_DOUBLE_EQ(p.Totais.VOLUMEDISPONIVEL, 6800);
  EXPECT_DOUBLE_EQ(p.Totais.VENDASNODIA, 3960);
  EXPECT_DOUBLE_EQ(p.Totais.ESTOQUEESCRITURAL, 2840);
  EXPECT_DOUBLE_EQ(p.Totais.ESTOQUEFECHAMENTO, 1988 + 500 + 77);
  EXPECT_DOUBLE_EQ(p.Totais.PERDASGANHOS, -10);
  // Every price is 0: the litres at the product's price.
  EXPECT_DOUBLE_EQ(p.Totais.VENDASVALOR, 3960 * 5.0);
  // The last two arguments, 1000 and 100, are the sums brought forward; the day's own value and
  // litres are added to them.
  EXPECT_DOUBLE_EQ(p.Totais.VALORACUMULADO, 1000 + 3960 * 5.0);
  EXPECT_DOUBLE_EQ(p.Totais.LITROSACUMULADO, 4060);
}

TEST(CalculoLMCTest, TheLossPercentageOfTheBookStock) {
  struct Caso {
    double perdas, escritural, percentual;
    bool acima;
  };
  // The limit holds for losses and gains alike, and 0.6 itself still passes: 12 of 2000 is 0.6, 13
  // is 0.65. A book stock of 0 gives 0 and no flag instead of a division by zero.
  for (const Caso& c : std::vector<Caso>{{-12, 2000, -0.6, false}, {-13, 2000, -0.65, true}, {20, 2000, 1.0, true},
                                         {0, 2000, 0, false}, {-5, 0, 0, false}}) {
    const TPercentualPerdas p = PercentualPerdas(c.perdas, c.escritural);
    EXPECT_NEAR(p.Percentual, c.percentual, 1e-9) << c.perdas;
    EXPECT_EQ(p.Acima, c.acima) << c.perdas;
  }
}

}  // namespace
