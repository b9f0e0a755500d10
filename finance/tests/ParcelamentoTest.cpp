// The split of an amount into entry and instalments.

#include <gtest/gtest.h>

#include "finance/receivables/Parcelamento.h"
#include "platform/rtl/Format.h"

namespace {

using finance::GerarParcelas;
using finance::TPlanoParcelas;
using rtl::Currency;
using rtl::TDateTime;

// Feeds GerarParcelas plans built around a fixed today, so the due dates do not depend on the day
// of the run. Each resulting list is flattened to one line of text and compared with a table of
// expected lines.
const TDateTime kHoje = TDateTime::EncodeDate(2025, 3, 1);

// Each instalment ends in "; ", the last one included, and an empty list gives an empty text.
std::string Texto(const std::vector<finance::TParcela>& parcelas) {
  std::string texto;
  for (const auto& p : parcelas)
    texto += p.Numero + " " + rtl::FormatDateTime("dd/mm", p.Vencimento) + " " +
             rtl::FormatCurr("0.00", p.Valor) + (p.Entrada ? " E" : "") + "; ";
  return texto;
}

TEST(Parcelamento, SplitsRoundedToCentsWithTheRemainderOnTheLast) {
  struct Caso {
    double total, entrada;
    int diasEntrada, quantidade, intervalo;
    const char* esperado;
  };
  // In the 0.05 case a third is 0.0166, rounded to 0.02; two of those leave 0.01 for the last.
  // Intervals are days, not months: 10/03 plus 30 is 09/04. A listed entry takes number 01, and an
  // entry equal to the total still leaves an instalment of 0,00.
  const Caso casos[] = {
      {100, 0, 0, 3, 30, "01 10/03 33,33; 02 09/04 33,33; 03 09/05 33,34; "},
      {100, 40, 1, 2, 30, "01 02/03 40,00 E; 02 10/03 30,00; 03 09/04 30,00; "},
      // An entry due today is paid at once: not listed, still taken from the total.
      {100, 40, 0, 2, 30, "01 10/03 30,00; 02 09/04 30,00; "},
      {100, 0, 1, 2, 15, "01 10/03 50,00; 02 25/03 50,00; "},
      {10, 0, 0, 3, 30, "01 10/03 3,33; 02 09/04 3,33; 03 09/05 3,34; "},
      {0.05, 0, 0, 3, 7, "01 10/03 0,02; 02 17/03 0,02; 03 24/03 0,01; "},
      {200, 200, 5, 1, 30, "01 06/03 200,00 E; 02 10/03 0,00; "},
      {100, 0, 0, 0, 30, ""},
      {100, 0, 0, -2, 30, ""},
  };
  for (const Caso& c : casos) {
    TPlanoParcelas plano;
    plano.Total = Currency::FromDouble(c.total);
    plano.Entrada = Currency::FromDouble(c.entrada);
    plano.VencimentoEntrada = kHoje.IncDay(c.diasEntrada);
    plano.PrimeiroVencimento = TDateTime::EncodeDate(2025, 3, 10);
    plano.Intervalo = c.intervalo;
    plano.Quantidade = c.quantidade;
    plano.Hoje = kHoje;
    const auto parcelas = GerarParcelas(plano);
    EXPECT_EQ(Texto(parcelas), c.esperado) << c.total << " in " << c.quantidade;
    Currency soma;
    for (const auto& p : parcelas) soma += p.Valor;
    // The sum is compared only when the entry is listed. One due today is missing from the list,
    // so its instalments add up to 60 of 100.
    if (c.quantidade > 0 && c.diasEntrada > 0 && c.entrada > 0) {
      EXPECT_EQ(soma, plano.Total);
    }
  }
}

TEST(Parcelamento, AnEntryAboveTheTotalIsRefused) {
  TPlanoParcelas plano;
  plano.Total = Currency::FromInt(100);
  plano.Entrada = Currency::FromDouble(100.01);
  plano.Quantidade = 2;
  EXPECT_THROW(GerarParcelas(plano), finance::EParcelamento);
  // Numbers are padded to two digits and longer ones stay whole.
  EXPECT_EQ(finance::NumeroParcela(7), "07");
  EXPECT_EQ(finance::NumeroParcela(100), "100");
}

}  // namespace
