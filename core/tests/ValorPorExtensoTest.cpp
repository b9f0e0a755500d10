// The amount in words of receipts and terms.

#include <gtest/gtest.h>

#include "core/ValorPorExtenso.h"

namespace {

using core::TValorPorExtenso;

TEST(ValorPorExtenso, AmountsInWords) {
  struct Caso {
    double valor;
    const char* texto;
  };
  for (const Caso& caso : {Caso{0, "ZERO REAIS"}, Caso{1, "UM REAL"}, Caso{2, "DOIS REAIS"},
                           Caso{0.5, "CINQUENTA CENTAVOS DE REAL"}, Caso{0.01, "UM CENTAVO DE REAL"},
                           Caso{100, "CEM REAIS"}, Caso{101, "CENTO E UM REAIS"}, Caso{1000, "UM MIL REAIS"},
                           Caso{1110.25, "UM MIL E CENTO E DEZ REAIS, VINTE E CINCO CENTAVOS"},
                           Caso{1234.5, "UM MIL E DUZENTOS E TRINTA E QUATRO REAIS, CINQUENTA CENTAVOS"},
                           Caso{1000000, "UM MILHAO DE REAIS"}, Caso{2000000, "DOIS MILHOES REAIS"},
                           Caso{1500000, "UM MILHAO, QUINHENTOS MIL REAIS"},
                           Caso{1000000000, "UM BILHAO DE REAIS"},
                           Caso{2000001.01, "DOIS MILHOES E UM REAIS, UM CENTAVO"}}) {
    EXPECT_EQ(TValorPorExtenso::Extenso(caso.valor, "REAL", "REAIS"), caso.texto) << caso.valor;
  }
}

TEST(ValorPorExtenso, FollowsCaseAndCurrencyAndRefusesNegatives) {
  TValorPorExtenso extenso;
  EXPECT_EQ(extenso.Texto(), "ZERO REAIS");
  extenso.SetTipoDoTexto(core::TTipoTexto::ttMinuscula);
  extenso.SetValor(21);
  EXPECT_EQ(extenso.Texto(), "vinte e um reais");
  extenso.SetMoedaNoSingular(" ");
  extenso.SetMoedaNoPlural(" ");
  EXPECT_EQ(extenso.Texto(), "vinte e um  ");
  try {
    extenso.SetValor(-0.01);
    FAIL() << "a negative amount was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "O valor deve ser sempre maior ou igual a 0,00");
  }
  EXPECT_EQ(extenso.Valor(), 21);
  EXPECT_EQ(extenso.Texto(), "vinte e um  ");
}

}  // namespace
