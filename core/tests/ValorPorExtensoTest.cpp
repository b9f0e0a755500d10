// The amount in words of receipts and terms.

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ValorPorExtenso.h"

namespace {

using core::TValorPorExtenso;

// Checks whole phrases, covering singular and plural, cents alone, the joining "e" and the "de"
// before the currency.
TEST(ValorPorExtenso, AmountsInWords) {
  struct Caso {
    double valor;
    const char* texto;
  };
  // Amounts are doubles, so cents must be rounded: 0.29 times 100 comes out just under 29, and
  // cutting it off would say twenty-eight. Likewise 0.999 rounds to 100 cents and becomes "um
  // real". 1100 takes the "e" because its last group is 100, while 1110.25 does not, its last
  // group being 110. The "de" appears only when nothing follows the millions or billions, as in
  // 1000000 against 2000001.01.
  for (const Caso& caso : {Caso{0, "zero reais"}, Caso{1, "um real"}, Caso{2, "dois reais"},
                           Caso{0.5, "cinquenta centavos"}, Caso{0.01, "um centavo"}, Caso{0.29, "vinte e nove centavos"},
                           Caso{100, "cem reais"}, Caso{101, "cento e um reais"}, Caso{1000, "mil reais"},
                           Caso{1100, "mil e cem reais"}, Caso{1020, "mil e vinte reais"},
                           Caso{1110.25, "mil cento e dez reais e vinte e cinco centavos"},
                           Caso{1234.5, "mil duzentos e trinta e quatro reais e cinquenta centavos"},
                           Caso{1000000, "um milhão de reais"}, Caso{2000000, "dois milhões de reais"},
                           Caso{1000000000, "um bilhão de reais"},
                           Caso{2000001.01, "dois milhões e um reais e um centavo"},
                           // The last group joins with "e" at any scale when below a hundred or whole hundreds.
                           Caso{1500000, "um milhão e quinhentos mil reais"},
                           Caso{2100000, "dois milhões e cem mil reais"},
                           Caso{1001000, "um milhão e mil reais"},
                           Caso{3000000020, "três bilhões e vinte reais"},
                           Caso{5300000000, "cinco bilhões e trezentos milhões de reais"},
                           Caso{1520000, "um milhão quinhentos e vinte mil reais"},
                           Caso{1500001, "um milhão quinhentos mil e um reais"},
                           Caso{1000500, "um milhão e quinhentos reais"},
                           // Rounded to cents as shown: never a number without its currency.
                           Caso{0.999, "um real"}, Caso{19.99, "dezenove reais e noventa e nove centavos"},
                           Caso{999999999999.99,
                                "novecentos e noventa e nove bilhões novecentos e noventa e nove milhões "
                                "novecentos e noventa e nove mil novecentos e noventa e nove reais e "
                                "noventa e nove centavos"}}) {
    // A new object for each amount, so no case depends on the one before.
    TValorPorExtenso extenso;
    extenso.SetValor(caso.valor);
    EXPECT_EQ(extenso.Texto(), caso.texto) << caso.valor;
  }
}

// One object serves the whole test, so each step also shows what the earlier ones left behind.
TEST(ValorPorExtenso, FollowsCaseAndCurrencyAndRefusesNegatives) {
  TValorPorExtenso extenso;
  extenso.TipoDoTexto = core::TTipoTexto::Maiusculo;
  extenso.SetValor(21);
  EXPECT_EQ(extenso.Texto(), "VINTE E UM REAIS");
  extenso.TipoDoTexto = core::TTipoTexto::Minusculo;
  // With both currency names empty the text is the bare number, with no trailing space.
  extenso.MoedaNoSingular.clear();
  extenso.MoedaNoPlural.clear();
  extenso.SetValor(31);
  EXPECT_EQ(extenso.Texto(), "trinta e um");
  try {
    extenso.SetValor(-0.01);
    // Ends the test at once if no exception comes.
    FAIL() << "a negative amount was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "O valor deve ser sempre maior ou igual a 0,00");
  }
  // A refused amount leaves both the value and the words of the last accepted one, 31.
  EXPECT_EQ(extenso.Valor(), 31);
  EXPECT_EQ(extenso.Texto(), "trinta e um");
  // Beyond the billions the words would run out: refused, nothing changes.
  EXPECT_THROW(extenso.SetValor(1000000000000.0), std::invalid_argument);
  // Below the limit as given, but rounded to cents it becomes 1000000000000.00, so the limit has
  // to hold for the rounded amount.
  EXPECT_THROW(extenso.SetValor(999999999999.996), std::invalid_argument);
  EXPECT_EQ(extenso.Texto(), "trinta e um");
}

}  // namespace
