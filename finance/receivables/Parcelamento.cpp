/*
 * Splits an amount into an optional entry and equal instalments whose sum is exactly the total
 * rounded to cents.
 */
#include "finance/receivables/Parcelamento.h"

#include "platform/rtl/Strings.h"

namespace finance {

std::string NumeroParcela(int numero) { return rtl::PadLeft(std::to_string(numero), 2, '0'); }

std::vector<TParcela> GerarParcelas(const TPlanoParcelas& plano) {
  const rtl::Currency entrada = plano.Entrada.Round(2);
  // Checked before the quantity, so an excessive entry raises even when no instalment is asked
  // for.
  if (entrada > plano.Total.Round(2)) throw EParcelamento("O valor da entrada não pode ser maior que o total.");
  std::vector<TParcela> parcelas;
  if (plano.Quantidade <= 0) return parcelas;

  const bool entradaListada = entrada > rtl::Currency() && plano.VencimentoEntrada.DateOnly() > plano.Hoje.DateOnly();
  if (entradaListada) parcelas.push_back({NumeroParcela(1), plano.VencimentoEntrada, entrada, true});

  const rtl::Currency restante = plano.Total.Round(2) - entrada;
  // 100.00 in three gives 33.33, 33.33 and a last one of 33.34; 200.00 in three rounds up to
  // 66.67, and the last one is 66.66.
  const rtl::Currency parcela = (restante / plano.Quantidade).Round(2);
  // A listed entry takes "01", so the instalments start at "02".
  const int primeiro = entradaListada ? 2 : 1;
  rtl::TDateTime vencimento = plano.PrimeiroVencimento;
  for (int k = 0; k < plano.Quantidade; ++k) {
    const bool ultima = k == plano.Quantidade - 1;
    // The cents the rounding left over go to the last instalment.
    const rtl::Currency valor = ultima ? restante - parcela * static_cast<double>(plano.Quantidade - 1) : parcela;
    parcelas.push_back({NumeroParcela(primeiro + k), vencimento, valor, false});
    vencimento = vencimento.IncDay(plano.Intervalo);
  }
  return parcelas;
}

}  // namespace finance
