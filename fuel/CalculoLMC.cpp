/*
 * Computes a page of the fuel book: the book stock and closing of each tank, the totals of the day
 * and the loss percentage. The page is changed in place, and the order matters: CalcularTanques
 * writes the QTD and PERDAS that CalcularTotais then adds up. Both expect VENDABICO to be filled
 * in already on each sale. Tanks are matched by their three-digit number, and limits are compared
 * at three decimals, as the reader sees them.
 */
#include "fuel/CalculoLMC.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace fuel {

namespace {

// In percent, as compared in PercentualPerdas.
constexpr double kLimitePerdas = 0.6;

// A value rounded as its "###,###,###0.000" text reads back.
double TresCasas(double valor) {
  // The dots are thousands separators and must go before the text is read: 1234.5678 becomes
  // "1.234,568", then 1234.568. Text that cannot be read gives 0.
  const std::string texto = rtl::ReplaceAll(rtl::FormatFloat("###,###,###0.000", valor), ".", "");
  return rtl::StrToFloatDef(texto, 0.0);
}

}  // namespace

std::string NumeroTanque(const std::string& digitado) {
  long long numero = 0;
  // Text that is no number, a negative or anything above 999 falls back to "000"; " 7 " gives
  // "007".
  if (!rtl::TryStrToInt(rtl::Trim(digitado), numero) || numero < 0 || numero > 999) numero = 0;
  return rtl::PadLeft(std::to_string(numero), 3, '0');
}

std::string NomeTanque(const std::string& digitado) { return "TQ. " + digitado; }

std::string AvisoCapacidade(const std::string& rotulo, const std::string& tanque, double qtd, double capacidade) {
  // Rounding both sides keeps invisible fractions from raising a warning: 1000.0004 on a capacity
  // of 1000 passes, and so does an exactly full tank.
  if (TresCasas(qtd) <= TresCasas(capacidade)) return {};
  return "ESTOQUE " + rotulo + " TQ." + tanque + " ULTRAPASSOU O PERMITIDO: " +
         rtl::FormatFloat("###,###,##", capacidade);
}

// Test litres pass the meter without being sold: 1500 - 1000 - 20 leaves 480.
double VendaBico(const TVendaLMC& venda) { return venda.FECHAMENTO - venda.ABERTURA - venda.AFERICOES; }

void ValidarVendaBico(const TVendaLMC& venda) {
  // A closing of 0 (not read) refuses too: the book never holds negative sales.
  if (VendaBico(venda) < 0) throw std::runtime_error("Favor informar Encerrante Fechamento maior que Abertura!");
}

std::string ProdutoTudo(int produto, const std::string& descricao) {
  return std::to_string(produto) + "-" + descricao;
}

void CalcularTanques(TPaginaLMC& pagina) {
  std::map<std::string, double> vendas;
  // Normalizing the key puts sales typed as "1" and "001" on the same tank.
  for (const TVendaLMC& v : pagina.Vendas) vendas[NumeroTanque(v.NRTANQUE)] += v.VENDABICO;
  // Only tanks with a sale entry are worked out here; the closings of the others keep the values
  // they came with.
  for (const auto& [tanque, total] : vendas) {
    TFechamentoLMC* fechamento = nullptr;
    for (TFechamentoLMC& f : pagina.Fechamentos)
      if (NumeroTanque(f.NRTANQUE) == tanque) fechamento = &f;
    // Sales on a tank that has no closing line are passed over.
    if (!fechamento) continue;
    double recebido = 0;
    for (const TCompraLMC& c : pagina.Compras)
      if (NumeroTanque(c.NRTANQUE) == tanque) recebido += c.VOLUME;
    double abertura = 0;
    for (const TAberturaLMC& a : pagina.Aberturas)
      if (NumeroTanque(a.NRTANQUE) == tanque) abertura = a.QTD;
    const double vendido = total > 0 ? total : 0.0;
    const double perdas = fechamento->PERDAS;
    // With 5000 at opening, 2000 received and 1500 sold the book stock is 5500; a PERDAS of -20
    // then makes the closing 5480.
    fechamento->QTD_E = abertura + recebido - vendido;
    fechamento->QTD = fechamento->QTD_E + perdas;
    fechamento->PERDAS = fechamento->QTD - fechamento->QTD_E;
    // Built before NRTANQUE is normalized on the next line, so the name keeps the number as typed.
    fechamento->NOME = NomeTanque(fechamento->NRTANQUE);
    fechamento->NRTANQUE = tanque;
    fechamento->AVISO.clear();
  }
}

void CalcularTotais(TPaginaLMC& pagina, double precoProduto, double valorAnterior, double litrosAnterior) {
  TTotaisLMC& t = pagina.Totais;
  // Clearing first lets the totals be worked out again without adding to the previous run.
  t = {};
  for (const TAberturaLMC& a : pagina.Aberturas) t.ESTOQUEABERTURA += a.QTD;
  for (const TCompraLMC& c : pagina.Compras) t.TOTALRECEBIDO += c.VOLUME;
  double valor = 0;
  for (const TVendaLMC& v : pagina.Vendas) {
    t.VENDASNODIA += v.VENDABICO;
    valor += v.VENDABICO * v.PRECO;
  }
  for (const TFechamentoLMC& f : pagina.Fechamentos) {
    t.ESTOQUEFECHAMENTO += f.QTD;
    t.PERDASGANHOS += f.PERDAS;
  }
  t.VOLUMEDISPONIVEL = t.ESTOQUEABERTURA + t.TOTALRECEBIDO;
  t.ESTOQUEESCRITURAL = t.VOLUMEDISPONIVEL - t.VENDASNODIA;
  // When the priced sales add up to nothing, the litres are valued at the product's price: 100
  // litres at 6.00 give 600.
  t.VENDASVALOR = valor > 0 ? valor : t.VENDASNODIA * precoProduto;
  t.VALORACUMULADO = valorAnterior + t.VENDASVALOR;
  t.LITROSACUMULADO = litrosAnterior + t.VENDASNODIA;
}

TPercentualPerdas PercentualPerdas(double perdasGanhos, double estoqueEscritural) {
  TPercentualPerdas p;
  // A zero book stock would divide by zero, so the result keeps its defaults.
  if (estoqueEscritural == 0 || perdasGanhos == 0) return p;
  const double percentual = std::fabs(perdasGanhos) * 100 / estoqueEscritural;
  // Compared as shown: 12 litres on 2,000 is 0.6 and stays within the limit.
  p.Acima = TresCasas(percentual) > kLimitePerdas;
  // The limit is checked on the size alone, and the sign returns only here: -12 on 2000 gives
  // -0.6.
  p.Percentual = perdasGanhos < 0 ? -percentual : percentual;
  return p;
}

}  // namespace fuel
