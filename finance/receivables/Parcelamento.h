#pragma once
// The split of an amount into an optional entry and instalments: the
// instalments are rounded to cents with the remainder on the last one, and
// their due dates step by a fixed number of days from the first.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace finance {

class EParcelamento : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TPlanoParcelas {
  rtl::Currency Total;
  rtl::Currency Entrada;            // always taken from the total before the split
  rtl::TDateTime VencimentoEntrada;  // zero: none
  rtl::TDateTime PrimeiroVencimento;
  int Intervalo = 30;               // days between due dates
  int Quantidade = 0;               // 0 or less: no instalment
  // The workstation's date: only an entry due after it is an instalment of
  // its own; one due today or earlier counts as paid at once.
  rtl::TDateTime Hoje;
};

struct TParcela {
  std::string Numero;  // "01", "02", ... "100"
  rtl::TDateTime Vencimento;
  rtl::Currency Valor;
  bool Entrada = false;
};

// Raises EParcelamento when the entry is above the total.
std::vector<TParcela> GerarParcelas(const TPlanoParcelas& plano);

// "01" ... "99", "100": at least two digits.
std::string NumeroParcela(int numero);

}  // namespace finance
