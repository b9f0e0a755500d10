#pragma once
// The order's calculations: line totals, the spread of an order discount or
// surcharge over its lines, the quantity that reaches a typed value, the
// tax rate of a line and the money comparisons. Plain functions, no
// database, no screen.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"

namespace sales {

// QTD x VALOR + ACRESCIMO + ACRESCIMO_RAT - DESCONTO - DESCONTO_RAT in
// cents (half away from zero), as the line is shown: the order's total is
// the sum of what its lines show.
rtl::Currency TotalLinha(double qtd, rtl::Currency valor, rtl::Currency acrescimo,
                         rtl::Currency acrescimoRat, rtl::Currency desconto, rtl::Currency descontoRat);

// A line taken back.
class EQuantidadeDevolvida : public std::runtime_error {
public:
  EQuantidadeDevolvida() : std::runtime_error("Quantidade não pode ser maior que a vendida!") {}
};

// The value of `qtdDevolvida` of a line sold as `qtdVendida` at `valor` with
// the whole line's discount and surcharge: the unit price plus the unit's
// share of each, in cents. Raises EQuantidadeDevolvida above the quantity
// sold.
rtl::Currency TotalDevolucao(double qtdVendida, double qtdDevolvida, rtl::Currency valor,
                             rtl::Currency desconto, rtl::Currency acrescimo);

// One line of the order as the spread sees it.
struct TLinhaRateio {
  rtl::Currency Total;  // the line's total without any order share
  bool Cancelado = false;
};

// The share of `valor` of each line (in the lines' order): each live line in
// proportion to its total, rounded to cents; the rounding remainder goes to
// the last live line, so the shares of the live lines always add up to
// `valor`. Cancelled lines get nothing; without live lines or with a zero
// sum nothing is spread (all shares 0).
std::vector<rtl::Currency> RatearValor(const std::vector<TLinhaRateio>& linhas, rtl::Currency valor);

// The quantity at which `valor` (the unit price, above 0) reaches the typed
// amount `alvo`: alvo / valor, raised while the amount is not reached at the
// quantity rounded to three decimals (at most 200 times); when that is not
// enough, the smallest three-decimal quantity that reaches it.
double QuantidadePorValor(double alvo, double valor);

// The ICMS or ISS rate of a line by the product's tax situation: the ICMS
// rate for "T", 0 for "S", the ISS rate for any other.
double AliquotaItem(const std::string& icmsStb, double icmsAliq, double issAliq);

// Money as shown ("###,###,##0.00"): rounded to cents, half away from zero.
rtl::Currency Centavos(rtl::Currency valor);
rtl::Currency Centavos(double valor);

// "1.234,56" for the screens and receipts.
std::string FormatarMoeda(rtl::Currency valor);

// A number typed in the Brazilian notation, thousands dots allowed; false
// when the text is not a number.
bool LerNumero(const std::string& texto, double& valor);

}  // namespace sales
