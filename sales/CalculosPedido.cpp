/*
 * Works out the money of an order's lines without keeping any state between calls. Amounts travel
 * as Currency, proportions are worked out in double, and Centavos brings the results back to whole
 * cents. QuantidadePorValor goes the other way, from an amount to a quantity, and judges each
 * candidate at three decimals.
 */
#include "sales/CalculosPedido.h"

#include <cmath>

#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

namespace sales {

namespace {
// Bounds the correction loop of QuantidadePorValor, whose steps can become too small to reach the
// amount.
constexpr int kMaximoAjustes = 200;
}  // namespace

rtl::Currency TotalLinha(double qtd, rtl::Currency valor, rtl::Currency acrescimo,
                         rtl::Currency acrescimoRat, rtl::Currency desconto, rtl::Currency descontoRat) {
  return Centavos(valor * qtd + acrescimo + acrescimoRat - (descontoRat + desconto));
}

rtl::Currency TotalDevolucao(double qtdVendida, double qtdDevolvida, rtl::Currency valor,
                             rtl::Currency desconto, rtl::Currency acrescimo) {
  if (qtdDevolvida > qtdVendida) throw EQuantidadeDevolvida();
  if (qtdDevolvida <= 0) return {};
  const double acrescimoUnidade =
      acrescimo > rtl::Currency() && qtdVendida > 0 ? acrescimo.ToDouble() / qtdVendida : 0.0;
  const double descontoUnidade =
      desconto > rtl::Currency() && qtdVendida > 0 ? desconto.ToDouble() / qtdVendida : 0.0;
  // Taking back 2 of 4 sold at 10.00 with a discount of 2.00 and a surcharge of 1.00 gives 20.00 +
  // 0.50 - 1.00 = 19.50. The shares per unit stay unrounded until this line.
  return Centavos(valor * qtdDevolvida +
                  rtl::Currency::FromDouble(qtdDevolvida * acrescimoUnidade - qtdDevolvida * descontoUnidade));
}

std::vector<rtl::Currency> RatearValor(const std::vector<TLinhaRateio>& linhas, rtl::Currency valor) {
  std::vector<rtl::Currency> partes(linhas.size());
  rtl::Currency soma;
  int ultimaViva = -1;
  for (std::size_t i = 0; i < linhas.size(); ++i)
    if (!linhas[i].Cancelado) {
      soma += linhas[i].Total;
      ultimaViva = static_cast<int>(i);
    }
  // Also keeps the division below from having a zero divisor.
  if (ultimaViva < 0 || soma == rtl::Currency()) return partes;

  // Spreading 10.00 over three lines of 10.00 gives 3.33 each, 9.99 in all, and the last live line
  // takes the missing 0.01 to end at 3.34.
  rtl::Currency distribuido;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (linhas[i].Cancelado) continue;
    partes[i] = Centavos(linhas[i].Total.ToDouble() / soma.ToDouble() * valor.ToDouble());
    distribuido += partes[i];
  }
  // A cancelled last line would carry the remainder out of the order's total.
  partes[static_cast<std::size_t>(ultimaViva)] += valor - distribuido;
  return partes;
}

double QuantidadePorValor(double alvo, double valor) {
  // Written as a negation so that a NaN price is refused too.
  if (!(valor > 0) || !std::isfinite(alvo)) return 0;
  const auto falta = [alvo, valor](double qtd) { return alvo > valor * rtl::RoundTo(qtd, 3); };
  double qtd = rtl::RoundTo(alvo, 3) / valor;
  // For 10.00 at 3.00 the start is 3.3333, which counts as 3.333 and gives 9.999. Adding the
  // missing 0.001 makes it count as 3.334, which reaches 10.002.
  for (int i = 0; i < kMaximoAjustes && falta(qtd); ++i) qtd += alvo - valor * rtl::RoundTo(qtd, 3);
  // Low prices raise the quantity too slowly to get there: the smallest
  // three-decimal quantity that does.
  if (falta(qtd)) qtd = std::ceil(alvo / valor * 1000.0 - 1e-9) / 1000.0;
  for (int i = 0; i < 10 && falta(qtd); ++i) qtd += 0.001;
  return qtd;
}

double AliquotaItem(const std::string& icmsStb, double icmsAliq, double issAliq) {
  if (icmsStb == "T") return icmsAliq;
  if (icmsStb == "S") return 0;
  return issAliq;
}

rtl::Currency Centavos(rtl::Currency valor) { return valor.Round(2); }

rtl::Currency Centavos(double valor) { return rtl::Currency::FromDouble(rtl::RoundCents(valor)); }

std::string FormatarMoeda(rtl::Currency valor) { return rtl::FormatCurr("###,###,##0.00", valor); }

bool LerNumero(const std::string& texto, double& valor) {
  // On false the output may already have been overwritten, so callers must not rely on its old
  // value.
  return rtl::TryStrToFloat(rtl::Trim(texto), valor) && std::isfinite(valor);
}

}  // namespace sales
