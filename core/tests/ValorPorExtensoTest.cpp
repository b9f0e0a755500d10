// The amount in words of receipts and terms.

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ValorPorExtenso.h"

namespace {

using core::TValorPorExtenso;

TEST(ValorPorExtenso, AmountsInWords) {
  struct Caso {
    double valor;
    const char* texto;
  };
  for (const Caso& caso : {Caso{0, "zero reais"}, Caso{1, "um real"}, Caso{2, "dois reais"},
                           Caso{0.5, "cinquenta centavos"}, Caso{0.01, "um centavo"}, Caso{0.29, "vinte e nove centavos"},
                           Caso{100, "cem reais"}, Caso{101, "cento e um reais"}, Caso{1000, "mil reais"},
                           Caso{1100, "mil e cem reais"}, Caso{1020, "mil e vinte reais"},
                           Caso{1110.25, "mil cento e dez reais e vinte e cinco centavos"},
                           Caso{1234.5, "mil duzentos e trinta e quatro reais e cinquenta centavos"},
                           Caso{1000000, "um milhão de reais"}, Caso{2000000, "dois milhões de reais"},
                           Caso{1000000000, "um bilhão de reais"},
                           Caso{2000001.01, "dois milhões e um reais e um centavo"}}) {
    TValorPorExtenso extenso;
    extenso.SetValor(caso.valor);
    EXPECT_EQ(extenso.Texto(), caso.texto) << caso.valor;
  }
}

TEST(ValorPorExtenso, FollowsCaseAndCurrencyAndRefusesNegatives) {
  TValorPorExtenso extenso;
  extenso.TipoDoTexto = core::TTipoTexto::Maiusculo;
  extenso.SetValor(21);
  EXPECT_EQ(extenso.Texto(), "VINTE E UM REAIS");
  extenso.TipoDoTexto = core::TTipoTexto::Minusculo;
  extenso.MoedaNoSingular.clear();
  extenso.MoedaNoPlural.clear();
  extenso.SetValor(31);
  EXPECT_EQ(extenso.Texto(), "trinta e um");
  try {
    extenso.SetValor(-0.01);
    FAIL() << "a negative amount was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "O valor deve ser sempre maior ou igual a 0,00");
  }
  EXPECT_EQ(extenso.Valor(), 31);
  EXPECT_EQ(extenso.Texto(), "trinta e um");
}

}  // namespace
