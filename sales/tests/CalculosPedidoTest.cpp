// The order's calculations and the kitchen ticket's text.

#include <gtest/gtest.h>

#include <numeric>

#include "platform/rtl/Rounding.h"
#include "sales/CalculosPedido.h"
#include "sales/ImpressosPedido.h"

namespace {

using rtl::Currency;

// Checks the order's arithmetic and the two printed texts by calling them directly, with neither a
// database nor a screen. Amounts pass through M, so each expectation compares exact Currency
// values instead of doubles. The first tests cover totals of sold and returned lines, the
// spreading of an amount over lines, quantities derived from a value, tax rates and number texts.
// The last two build a kitchen ticket and a closing receipt from plain structures and compare them
// line by line, so one shifted column or reordered line fails them.
Currency M(double v) { return Currency::FromDouble(v); }

TEST(CalculosPedidoTest, LineTotalAddsSurchargesAndTakesDiscounts) {
  // 3 x 10 + 1 + 0,50 - 2 - 0,25 = 29,25: the surcharges and discounts belong to the whole line
  // and are not multiplied by the quantity.
  EXPECT_EQ(sales::TotalLinha(3, M(10), M(1), M(0.5), M(2), M(0.25)), M(29.25));
}

// A line is kept in cents, as it is shown: the order's total is then the
// sum of the lines on the screen and a payment in cents settles it.
TEST(CalculosPedidoTest, LineTotalIsKeptInCents) {
  struct Caso {
    double qtd, valor, acrescimo, desconto, total;
  };
  const Caso casos[] = {
      {20.5, 6.19, 0, 0, 126.90},   // 126,895 half away from zero
      {0.5, 5.899, 0, 0, 2.95},     // 2,9495
      {1.333, 4.999, 0, 0, 6.66},   // 6,663667
      {2, 10, 0, 0.005, 20.00},     // a discount below the cent: 19,995
      {1, 0.004, 0, 0, 0},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(sales::TotalLinha(c.qtd, M(c.valor), M(c.acrescimo), {}, M(c.desconto), {}), M(c.total))
        << c.qtd << " x " << c.valor;
  // The reason for rounding each line: 126,895 is already 126,90 before the 13 is added. Rounding
  // only the sum would start from 139,895 and could part from the lines shown.
  EXPECT_EQ(sales::TotalLinha(20.5, M(6.19), {}, {}, {}, {}) + M(13), M(139.90));
}

TEST(CalculosPedidoTest, ReturnedLineTakesTheUnitShareOfDiscountAndSurcharge) {
  // The discount of 2 covers 4 units, so one returned unit carries 0,50 of it: 10 - 0,50 = 9,50.
  // On the next line a surcharge of 4 over 4 units gives 2 x (10 + 1) = 22.
  EXPECT_EQ(sales::TotalDevolucao(4, 1, M(10), M(2), {}), M(9.5));
  EXPECT_EQ(sales::TotalDevolucao(4, 2, M(10), {}, M(4)), M(22));
  EXPECT_EQ(sales::TotalDevolucao(2, 0, M(10), {}, {}), Currency());
  EXPECT_EQ(sales::TotalDevolucao(41, 20.5, M(6.19), {}, {}), M(126.90)) << "in cents";
  EXPECT_THROW(sales::TotalDevolucao(2, 3, M(10), {}, {}), sales::EQuantidadeDevolvida);
  // The text is checked apart from the type. Without an exception this block would pass silently,
  // which is why EXPECT_THROW stands before it.
  try {
    sales::TotalDevolucao(2, 3, M(10), {}, {});
  } catch (const sales::EQuantidadeDevolvida& e) {
    EXPECT_STREQ(e.what(), "Quantidade não pode ser maior que a vendida!");
  }
}

// One spreading: the lines with their values and cancelled marks, the amount to spread, and the
// share expected for each line in the same order.
struct CasoRateio {
  std::vector<sales::TLinhaRateio> linhas;
  double valor;
  std::vector<double> partes;
};

TEST(CalculosPedidoTest, SpreadSharesAlwaysAddUpToTheAmount) {
  // Shares follow the line values in cents and the last live line absorbs the rounding: 10 over
  // three equal lines gives 3,33 + 3,33 and leaves 3,34, while 20 gives 6,67 twice and leaves
  // 6,66.
  const std::vector<CasoRateio> casos = {
      {{{M(10)}, {M(10)}, {M(10)}}, 10, {3.33, 3.33, 3.34}},
      {{{M(10)}, {M(10)}, {M(10)}}, 20, {6.67, 6.67, 6.66}},
      {{{M(50)}, {M(150)}}, 20, {5, 15}},
      {{{M(0.01)}, {M(0.01)}, {M(0.01)}}, 0.02, {0.01, 0.01, 0}},
      {{{M(33.33)}, {M(66.67)}}, 100, {33.33, 66.67}},
      // A cancelled line gets nothing, also when it is the last one.
      {{{M(10)}, {M(10), true}, {M(10)}}, 5, {2.5, 0, 2.5}},
      {{{M(10)}, {M(20)}, {M(99), true}}, 10, {3.33, 6.67, 0}},
      {{{M(7)}, {M(7)}, {M(7)}}, 1, {0.33, 0.33, 0.34}},
      // Nothing to spread over.
      {{{M(10), true}}, 5, {0}},
      {{}, 5, {}},
  };
  for (const CasoRateio& caso : casos) {
    const std::vector<Currency> partes = sales::RatearValor(caso.linhas, M(caso.valor));
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(partes.size(), caso.partes.size());
    Currency soma;
    bool algumaViva = false;
    for (std::size_t i = 0; i < partes.size(); ++i) {
      EXPECT_EQ(partes[i], M(caso.partes[i])) << "line " << i << " of " << caso.valor;
      if (!caso.linhas[i].Cancelado) {
        soma += partes[i];
        algumaViva = true;
      }
    }
    // With no live line the shares add up to zero whatever the amount, so the sum is compared only
    // when some line could take a share.
    if (algumaViva) {
      EXPECT_EQ(soma, M(caso.valor));
    }
  }
}

TEST(CalculosPedidoTest, QuantityForATypedValueReachesIt) {
  for (const auto& [alvo, preco] : std::vector<std::pair<double, double>>{
           {50, 5.899}, {10, 3}, {20, 4.999}, {100, 7.489}, {1, 0.333}, {30, 6}}) {
    const double qtd = sales::QuantidadePorValor(alvo, preco);
    // The quantity is rounded to three decimals before use, so it has to be rounded upwards: 50 /
    // 5,899 is about 8,47601, but 8,476 x 5,899 = 49,999924 falls short, and 8,477 is needed.
    EXPECT_GE(rtl::RoundTo(preco * rtl::RoundTo(qtd, 3), 6), alvo) << alvo << " / " << preco;
  }
  // An exact division gets no extra thousandth.
  EXPECT_DOUBLE_EQ(sales::QuantidadePorValor(30, 6), 5);
}

TEST(CalculosPedidoTest, TaxRateByTaxSituation) {
  // "T" takes the first rate and "S" none; "F" and an empty situation both take the second.
  EXPECT_DOUBLE_EQ(sales::AliquotaItem("T", 18, 5), 18);
  EXPECT_DOUBLE_EQ(sales::AliquotaItem("S", 18, 5), 0);
  EXPECT_DOUBLE_EQ(sales::AliquotaItem("F", 18, 5), 5);
  EXPECT_DOUBLE_EQ(sales::AliquotaItem("", 18, 5), 5);
}

TEST(CalculosPedidoTest, MoneyAsShown) {
  EXPECT_EQ(sales::Centavos(M(12.345)), M(12.35));
  EXPECT_EQ(sales::Centavos(-0.005), M(-0.01));
  EXPECT_EQ(sales::FormatarMoeda(M(12345.6)), "12.345,60");
  double v = 0;
  EXPECT_TRUE(sales::LerNumero("1.234,56", v));
  EXPECT_DOUBLE_EQ(v, 1234.56);
  EXPECT_TRUE(sales::LerNumero(" 50,00 ", v));
  EXPECT_DOUBLE_EQ(v, 50);
  EXPECT_FALSE(sales::LerNumero("abc", v));
  EXPECT_FALSE(sales::LerNumero("", v));
}

TEST(ImpressosPedidoTest, KitchenTicket) {
  const sales::TCabecalhoCozinha cabecalho{"CAIXA 2", rtl::TDateTime::EncodeDateTime(2024, 3, 5, 21, 7, 9),
                                            "Mesa", "12"};
  // The long description and the attendant's name are cut to their columns. The second line has a
  // table of origin and is cancelled, so two "ITEM: 008" lines follow it, the transfer first.
  const std::vector<sales::TLinhaCozinha> linhas = {
      {7, "X-SALADA ESPECIAL DA CASA COM OVO", 2, "FERNANDA OLIVEIRA", "", false},
      {8, "SUCO", 1.5, "ANA", "4", true},
  };
  const std::vector<std::string> esperado = {
      "PEDIDO COZINHA",
      "TERMINAL: CAIXA 2",
      "DATA/HORA PEDIDO: 05/03/2024 21:07:09",
      "Mesa: 12",
      "---------------------------------------",
      "Nº DESCRICAO             QTD Atendente",
      "007 X-SALADA ESPECIAL DA  2   FERNANDA ",
      "008 SUCO                  1,5 ANA",
      "  ITEM: 008 Transf. da Mesa 4",
      "  ITEM: 008 - CANCELADO",
      "---------------------------------------",
  };
  const std::vector<std::string> texto = sales::LinhasCozinha(cabecalho, linhas);
  EXPECT_EQ(texto, esperado);
  // The cut line fills the ticket's 39 columns exactly. size() counts bytes, which equal columns
  // here because this line is plain ASCII.
  EXPECT_EQ(texto[6].size(), 39u);
}

TEST(ImpressosPedidoTest, ClosingReceiptOfASplitPayment) {
  using rtl::Currency;
  const sales::TCabecalhoRecibo cabecalho{"AUTO POSTO TRUMO LTDA", "(41) 3333-4444",
                                          rtl::TDateTime::EncodeDateTime(2026, 12, 16, 9, 5, 30), "MARIA", 15,
                                          "ANA LIMA"};
  // The cancelled "FILTRO" is neither printed nor summed. For "PALHETA", 3 x 12.345,67 = 37.037,01
  // less 1,00 and 0,50 gives 37.035,51. The subtotal is taken before discounts: 5,00 + 37.037,01 =
  // 37.042,01. An empty complement or reference prints no line of its own.
  const std::vector<sales::TItemRecibo> itens = {
      {7, "OLEO MOTOR 5W30 SINTETICO 1 LITRO", "", "OL-5W30", 1, Currency::FromDouble(5), {}, {},
       Currency::FromDouble(5), false},
      {9, "FILTRO", "", "", 2, Currency::FromDouble(20), {}, {}, Currency::FromDouble(40), true},
      {12, "PALHETA", "26 POL", "", 3, Currency::FromDouble(12345.67), Currency::FromDouble(1),
       Currency::FromDouble(0.5), Currency::FromDouble(37035.51), false},
  };
  const std::vector<sales::TFormaRecibo> formas = {{"DINHEIRO", Currency::FromDouble(30000)},
                                                   {"NOTA CREDITO", Currency::FromDouble(7040.51)}};
  const std::vector<std::string> esperado = {
      "AUTO POSTO TRUMO LTDA",
      "Fone: (41) 3333-4444",
      "DATA/HORA: 16/12/2026 09:05:30",
      "CAIXA: MARIA",
      "N PEDIDO: 15",
      "CLIENTE: ANA LIMA",
      "---------------------------------------",
      "CODIGO DESCRICAO       QTD Preco   Total",
      "000007 OLEO MOTOR 5W30 SINTETICO 1 LITRO",
      "REF: OL-5W30",
      "                       1      5,00     5,00",
      "000012 PALHETA",
      "  26 POL",
      "                       3   12.345,67 37.035,51",
      "---------------------------------------",
      "SUBTOTAL:                         37.042,01",
      "DESCONTO                               1,50",
      "TOTAL                             37.040,51",
      "",
      "FORMA DE PAGAMENTO       VALOR         ",
      "---------------------------------------",
      "DINHEIRO                 30.000,00",
      "NOTA CREDITO             7.040,51",
  };
  EXPECT_EQ(sales::LinhasRecibo(cabecalho, itens, formas), esperado);
}

}  // namespace
