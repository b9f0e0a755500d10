#include "core/ValorPorExtenso.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

#include "tests/ui/ScreenTest.h"

namespace {

using core::TTipoTexto;
using core::TValorPorExtenso;

struct Caso {
  long double valor;
  const char* texto;
};

TEST(ValorPorExtensoTest, AmountsInWords) {
  const Caso casos[] = {
      {0, "ZERO REAIS"},
      {1, "UM REAL"},
      {2, "DOIS REAIS"},
      {0.50L, "CINQUENTA CENTAVOS DE REAL"},
      {0.01L, "UM CENTAVO DE REAL"},
      {1.01L, "UM REAL, UM CENTAVO"},
      {19.99L, "DEZENOVE REAIS, NOVENTA E NOVE CENTAVOS"},
      {21, "VINTE E UM REAIS"},
      {100, "CEM REAIS"},
      {101, "CENTO E UM REAIS"},
      {110, "CENTO E DEZ REAIS"},
      {999, "NOVECENTOS E NOVENTA E NOVE REAIS"},
      {1000, "UM MIL REAIS"},
      {1001, "UM MIL E UM REAIS"},
      {1110.25L, "UM MIL E CENTO E DEZ REAIS, VINTE E CINCO CENTAVOS"},
      {100000, "CEM MIL REAIS"},
      {1000000, "UM MILHAO DE REAIS"},
      {2000000, "DOIS MILHOES REAIS"},
      {1500000, "UM MILHAO, QUINHENTOS MIL REAIS"},
      {10000000, "DEZ MILHOES DE REAIS"},
      {1000000000, "UM BILHAO DE REAIS"},
      {2000000001, "DOIS BILHOES E UM REAIS"},
      // Rounded to cents as shown: never a number with no currency.
      {0.999L, "UM REAL"},
      {999999999999.99L,
       "NOVECENTOS E NOVENTA E NOVE BILHOES, NOVECENTOS E NOVENTA E NOVE MILHOES, NOVECENTOS E "
       "NOVENTA E NOVE MIL E NOVECENTOS E NOVENTA E NOVE REAIS, NOVENTA E NOVE CENTAVOS"},
  };
  for (const Caso& caso : casos) {
    TValorPorExtenso extenso;
    extenso.SetValor(caso.valor);
    EXPECT_EQ(extenso.Texto(), caso.texto) << static_cast<double>(caso.valor);
  }
}

TEST(ValorPorExtensoTest, CurrencyWordsAndCase) {
  // The fuel book writes plain numbers: both currency words a blank.
  TValorPorExtenso livro;
  livro.SetMoedaNoSingular(" ");
  livro.SetMoedaNoPlural(" ");
  livro.SetTipoDoTexto(TTipoTexto::ttMinuscula);
  livro.SetValor(21);
  EXPECT_EQ(livro.Texto(), "vinte e um  ");

  TValorPorExtenso recibo;
  EXPECT_EQ(recibo.Texto(), "ZERO REAIS");
  recibo.SetTipoDoTexto(TTipoTexto::ttMinuscula);
  recibo.SetValor(3.5L);
  EXPECT_EQ(recibo.Texto(), "tres reais, cinquenta centavos");
  recibo.SetMoedaNoPlural("DOLARES");
  EXPECT_EQ(recibo.Texto(), "tres dolares, cinquenta centavos");
  recibo.SetMoedaNoPlural("dolares");  // the same words: nothing changes
  EXPECT_EQ(recibo.MoedaNoPlural(), "DOLARES");
}

TEST(ValorPorExtensoTest, RefusedAmountsKeepTheText) {
  TValorPorExtenso extenso;
  extenso.SetValor(2);
  try {
    extenso.SetValor(-0.01L);
    FAIL() << "a negative amount was accepted";
  } catch (const core::EValorPorExtenso& e) {
    EXPECT_STREQ(e.what(), "O valor deve ser sempre maior ou igual a 0,00");
  }
  EXPECT_THROW(extenso.SetValor(1000000000000.0L), core::EValorPorExtenso);
  EXPECT_EQ(extenso.Valor(), 2);
  EXPECT_EQ(extenso.Texto(), "DOIS REAIS");
}

TEST(ValorPorExtensoTest, TheLabelFollowsTheTextUntilItIsDestroyed) {
  testing_ui::App();
  TValorPorExtenso extenso;
  extenso.SetValor(1);
  auto label = std::make_unique<QLabel>();
  extenso.SetLabelAssociado(label.get());
  EXPECT_EQ(label->text(), QStringLiteral("UM REAL"));
  extenso.SetValor(100);
  EXPECT_EQ(label->text(), QStringLiteral("CEM REAIS"));
  label.reset();
  EXPECT_EQ(extenso.LabelAssociado(), nullptr);
  extenso.SetValor(101);  // no label to write to
  EXPECT_EQ(extenso.Texto(), "CENTO E UM REAIS");
}

}  // namespace
