/*
 * Computes the taxes of a hand-keyed item and the totals of its note on plain structures. An item
 * goes from gross value to discount, then to the bases and taxes, where ICMS-ST reads the ICMS and
 * IPI already computed. The totals sum the items into TTotaisNota, and the note's value is built
 * from those totals, so the order of calls matters. Rounding differs by column: truncation for
 * gross and product values, two or four decimals elsewhere.
 */
#include "invoicing/manual/CalculoNota.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/rtl/Rounding.h"

namespace invoicing::manual {

namespace {

// Columns stored with two or four decimals.
double C2(double v) { return rtl::RoundTo(v, 2); }
double C4(double v) { return rtl::RoundTo(v, 4); }
// The tolerance is half a unit of the fourth decimal, the precision to which C4 rounds the ICMS
// base.
bool Proximo(double a, double b) { return std::fabs(a - b) < 0.00005; }

// The Simples Nacional codes whose ST base takes the freight.
bool CsosnComFreteNaST(const std::string& csosn) {
  return csosn == "201" || csosn == "202" || csosn == "203" || csosn == "500" || csosn == "900";
}

struct TSomas {
  double Produtos = 0, BaseICMS = 0, ICMS = 0, BaseST = 0, ST = 0, Seguro = 0, Desconto = 0, IPI = 0;
  double PIS = 0, COFINS = 0, Outras = 0, Desonerado = 0, Mono = 0, MonoReten = 0, MonoRet = 0;
};

// Nothing is rounded while adding; the callers round the finished sums, so item fractions are not
// lost one by one.
TSomas Somar(const std::vector<TItemCalculo>& itens) {
  TSomas s;
  for (const TItemCalculo& i : itens) {
    s.Produtos += i.NVLRBRUTOPRODUTO;
    s.BaseICMS += i.NICMS_VBC;
    s.ICMS += i.NICMS_VLRICMS;
    s.BaseST += i.NICMS_VBCST;
    s.ST += i.NICMS_VICMSST;
    s.Seguro += i.NVSEG;
    s.Desconto += i.NDESC_VALOR;
    s.IPI += i.NIPITRIB_VIPI;
    s.PIS += i.NPIS_VPIS;
    s.COFINS += i.NCOFINS_VLRCOFINS;
    s.Outras += i.NVOUTRAS;
    s.Desonerado += i.NICMSDES_VALOR;
    s.Mono += i.NICMSMONO_VALOR;
    s.MonoReten += i.NICMSMONORETEN_VALOR;
    s.MonoRet += i.NICMSMONORET_VALOR;
  }
  return s;
}

// The steps both totals share; the freight enters the ICMS totals only at
// item confirmation.
void TotaisComuns(TTotaisNota& n, const std::vector<TItemCalculo>& itens, const TSomas& s) {
  // Without items the exempted ICMS and the product total keep their former values, while the sums
  // below are written as 0.
  const bool temItens = !itens.empty();
  n.NTVBCICMSST = C2(s.BaseST);
  n.NTICMSST = C2(s.ST);
  if (temItens) {
    n.NTVICMSDESO = s.Desonerado;
    n.NTVPROD_SERV = TruncaCasas(2, s.Produtos);
  }
  n.NTVSEGURO = C2(s.Seguro);
  n.NTVDESC = C2(s.Desconto);
  n.NTVIPI = C2(s.IPI);
  n.NTVPIS = C2(s.PIS);
  n.NTVCOFINS = C2(s.COFINS);
  n.NTVOUTRO = C2(s.Outras);
}

// Reads the totals already in n, so TotaisComuns has to run first. Freight comes from the note,
// not from the items' shares, and exempted ICMS is left for the caller to subtract.
double SomaValorNota(const TTotaisNota& n, double produtos) {
  return produtos + n.NTVFRETE + n.NTVSEGURO + n.NTVOUTRO + n.NTICMSST + n.NTVIPI - n.NTVDESC;
}

}  // namespace

double TruncaCasas(int Casas, double Valor) {
  char texto[64];
  // Fifteen digits hide the binary error of a double: 1.15 x 3 is held as 3.4499999999999997,
  // prints as 3.45 and stays 3.45, where a plain truncation would give 3.44.
  std::snprintf(texto, sizeof texto, "%.15g", Valor);
  const std::string s = texto;
  // Text with an exponent cannot be cut after the point without losing the exponent, so such
  // values are truncated numerically.
  if (s.find_first_of("eE") != std::string::npos) return rtl::TruncTo(Valor, Casas);
  const auto ponto = s.find('.');
  if (ponto == std::string::npos) return Valor;
  return std::strtod(s.substr(0, ponto + 1 + static_cast<std::size_t>(Casas)).c_str(), nullptr);
}

void CalculaValorBruto(TItemCalculo& i) {
  i.NVLRBRUTOPRODUTO = TruncaCasas(2, i.NVLRUNITCOMERCIALIZACAO * i.NQTDECOMERCIALIZADA);
}

void AplicaDescontoPercentual(TItemCalculo& i) {
  // A percentage of 0 leaves NDESC_VALOR alone, so a discount typed as a value survives.
  if (i.NDESC_PERC <= 0) return;
  i.NDESC_VALOR = C2(i.NDESC_PERC / 100 * i.NVLRBRUTOPRODUTO);
}

void AplicaDescontoValor(TItemCalculo& i) {
  // Tested before anything is written, so a refused discount leaves the item unchanged and the
  // division below never meets a zero.
  if (i.NDESC_VALOR > 0 && i.NVLRBRUTOPRODUTO == 0)
    throw ECalculoNota("Total bruto do item igual a zero: informe o preço e a quantidade antes do desconto.");
  i.NDESC_PERC = 0;
  if (i.NDESC_VALOR > 0) i.NDESC_PERC = C2(i.NDESC_VALOR * 100 / i.NVLRBRUTOPRODUTO);
}

void CalculaICMS(TItemCalculo& i, bool flagFrete, bool manual, TBaseManual* base) {
  const double A = i.NICMS_PICMS, R = i.NICMS_PREDBC, liquido = i.TOTAL_LIQUIDO();
  // Without a rate the base is cleared, except in an automatic run with the freight flag, where
  // the freight alone becomes the base.
  if (A <= 0) {
    if (flagFrete && !manual) {
      i.NICMS_VBC = C4(i.NVFRETE);
      i.NICMS_VLRICMS = C4(i.NVFRETE * A / 100);
    } else {
      i.NICMS_VLRICMS = 0;
      i.NICMS_VBC = 0;
    }
    return;
  }
  if (manual) {
    if (R > 0) {
      // The typed base is the full one; leaving the field again without
      // typing keeps the base reduced once.
      double cheia = i.NICMS_VBC;
      // With 1000 typed and a reduction of 10, the base becomes 900. Leaving the field again finds
      // 900, recognises it and starts from 1000, giving 900 again and not 810.
      if (base && base->Tem && Proximo(i.NICMS_VBC, base->Reduzida)) cheia = base->Digitada;
      i.NICMS_VBC = C4(cheia - cheia * R / 100);
      if (base) *base = {cheia, i.NICMS_VBC, true};
    }
  } else {
    double bc = R > 0 ? liquido - liquido * R / 100 : liquido;
    // Freight is added after the reduction and so is not reduced: a net of 200 reduced by 25 gives
    // 150, and freight of 10 makes 160.
    if (flagFrete) bc += i.NVFRETE;
    i.NICMS_VBC = C4(bc);
  }
  i.NICMS_VLRICMS = C4(A / 100 * i.NICMS_VBC);
  if (i.NICMSDES_MOT > 0) {
    // The exempted value has to be taken before the lines below clear the base and the rate.
    i.NICMSDES_VALOR = C4(A / 100 * i.NICMS_VBC);
    i.NICMS_VLRICMS = 0;
    i.NICMS_VBC = 0;
    i.NICMS_PICMS = 0;
  }
}

// Run after CalculaICMS and after the IPI is known, since both enter the result. A zero rate
// clears the tax but leaves the base.
void CalculaICMSST(TItemCalculo& i, bool flagFrete, bool manual) {
  const double AS = i.NICMS_PICMSST;
  if (AS <= 0) {
    i.NICMS_VICMSST = 0;
    return;
  }
  if (!manual) {
    const double V = i.TOTAL_LIQUIDO() + i.NIPITRIB_VIPI, M = i.NICMS_PMVAST, RS = i.NICMS_PREDBCST;
    double bc = V + V * M / 100;
    // Here the freight goes in before the reduction, so it is reduced too, unlike in CalculaICMS.
    if (flagFrete && CsosnComFreteNaST(i.CCSOSN)) bc += i.NVFRETE;
    if (RS > 0) bc -= bc * RS / 100;
    i.NICMS_VBCST = C2(bc);
  }
  // The item's own ICMS is deducted: a base of 140 at 18 gives 25.20, less 18 of own ICMS leaves
  // 7.20. A negative difference becomes 0.
  i.NICMS_VICMSST = std::max(0.0, C4(AS / 100 * i.NICMS_VBCST - i.NICMS_VLRICMS));
}

// The bases are taken as they stand; after a change of price, AcompanhaBases has to update them
// first.
void CalculaPisCofinsIPI(TItemCalculo& i) {
  const auto valor = [](double aliq, double base) { return aliq > 0 ? C2(aliq / 100 * base) : 0.0; };
  i.NPIS_VPIS = valor(i.NPIS_PPIS, i.NPIS_VLRBC);
  i.NCOFINS_VLRCOFINS = valor(i.NCOFINS_PCOFINS, i.NCOFINS_VLRBC);
  i.NPISST_VPIS = valor(i.NPISST_PPIS, i.NPISST_VBC);
  i.NCOFINSST_VCOFINS = valor(i.NCOFINSST_PCOFINS, i.NCOFINSST_VLRBC);
  i.NIPITRIB_VIPI = valor(i.NIPITRIB_PIPI, i.NIPITRIB_VLRBC);
}

// The former net value must be read before the change. If the net goes from 100 to 90, a base of
// 100 becomes 90 and a typed 80 stays. Half a cent of difference still counts as equal.
void AcompanhaBases(TItemCalculo& i, double liquidoAnterior) {
  const double liquido = i.TOTAL_LIQUIDO();
  for (auto [aliquota, base] : {std::pair{i.NPIS_PPIS, &i.NPIS_VLRBC}, std::pair{i.NCOFINS_PCOFINS, &i.NCOFINS_VLRBC},
                                std::pair{i.NPISST_PPIS, &i.NPISST_VBC},
                                std::pair{i.NCOFINSST_PCOFINS, &i.NCOFINSST_VLRBC},
                                std::pair{i.NIPITRIB_PIPI, &i.NIPITRIB_VLRBC}})
    if (aliquota > 0 && std::fabs(*base - liquidoAnterior) < 0.005) *base = C2(liquido);
}

bool TemICMSMonofasico(const std::string& cst) {
  return cst == "02" || cst == "15" || cst == "53" || cst == "61";
}

// Code 53 only clears its deferred fields, and a code outside the four changes nothing.
void CalculaICMSMonofasico(TItemCalculo& i, double valorPorUnidade) {
  const double valor = C4(valorPorUnidade * i.NQTDECOMERCIALIZADA);
  if (i.CICMS_CST == "02" || i.CICMS_CST == "15") {
    i.NICMSMONO_ALIQ = valorPorUnidade;
    i.NICMSMONO_VALOR = valor;
    if (i.CICMS_CST == "15") i.NICMSMONORETEN_ALIQ = i.NICMSMONORETEN_VALOR = 0;
  } else if (i.CICMS_CST == "53") {
    i.NICMSMONODIF_ALIQ = i.NICMSMONODIF_VALOR = 0;
  } else if (i.CICMS_CST == "61") {
    i.NICMSMONORET_ALIQ = valorPorUnidade;
    i.NICMSMONORET_VALOR = valor;
  }
}

void RateiaFrete(std::vector<TItemCalculo>& itens, double freteNota) {
  double mercadorias = 0;
  for (const TItemCalculo& i : itens) mercadorias += i.NVLRBRUTOPRODUTO;
  // This also catches the empty list, so the last line can index the largest item.
  if (mercadorias == 0 || freteNota <= 0) {
    for (TItemCalculo& i : itens) i.NVFRETE = 0;
    return;
  }
  double rateado = 0;
  std::size_t maior = 0;
  for (std::size_t k = 0; k < itens.size(); ++k) {
    itens[k].NVFRETE = C2(itens[k].NVLRBRUTOPRODUTO / mercadorias * freteNota);
    rateado += itens[k].NVFRETE;
    // The strict comparison keeps the first of equal items.
    if (itens[k].NVLRBRUTOPRODUTO > itens[maior].NVLRBRUTOPRODUTO) maior = k;
  }
  // Three items of 10 sharing a freight of 10 get 3.33 each, 9.99 together; the missing 0.01 goes
  // to the first, which ends at 3.34.
  itens[maior].NVFRETE = C2(itens[maior].NVFRETE + (C2(freteNota) - rateado));
}

void TotaisConfirmacaoItem(TTotaisNota& n, const std::vector<TItemCalculo>& itens, bool flagFrete,
                           double aliqItemAtual) {
  const TSomas s = Somar(itens);
  const bool temItens = !itens.empty();
  if (temItens) n.NTVBCICMS = C2(s.BaseICMS + (flagFrete ? n.NTVFRETE : 0));
  // The whole freight is taxed at the confirmed item's rate: 50 at 18 adds 9 to the ICMS total
  // when the flag is set.
  const double icmsFrete = n.NTVFRETE > 0 ? n.NTVFRETE * aliqItemAtual / 100 : 0;
  if (temItens) n.NTVICMS = C2(s.ICMS + (flagFrete ? icmsFrete : 0));
  TotaisComuns(n, itens, s);
  if (temItens) {
    n.NTVICMSMONO = s.Mono;
    n.NTVICMSMONORETEN = s.MonoReten;
    n.NTVICMSMONORET = s.MonoRet;
    // Exempted ICMS is not subtracted here, as it is in TotaisGravacao.
    n.NTVNF = rtl::RoundTo(SomaValorNota(n, s.Produtos), 2);
  }
}

void TotaisGravacao(TTotaisNota& n, const std::vector<TItemCalculo>& itens, bool alteracao) {
  const TSomas s = Somar(itens);
  const bool temItens = !itens.empty();
  if (temItens) {
    n.NTVBCICMS = C2(s.BaseICMS);
    n.NTVICMS = C2(s.ICMS);
  }
  TotaisComuns(n, itens, s);
  if (temItens) {
    if (alteracao) {
      n.NTVICMSMONO = rtl::RoundABNT(s.Mono, 2);
      n.NTVICMSMONORETEN = rtl::RoundABNT(s.MonoReten, 2);
      n.NTVICMSMONORET = rtl::RoundABNT(s.MonoRet, 2);
    }
    // NTVICMSDESO was refreshed by TotaisComuns above, so the subtraction uses the current items.
    n.NTVNF = rtl::RoundTo(SomaValorNota(n, s.Produtos) - n.NTVICMSDESO, 2);
  }
}

double TotalDuplicatas(const TTotaisNota& n, const std::vector<TItemCalculo>& itens) {
  // Uses the totals stored in n, so they must be up to date; the result is truncated, where NTVNF
  // is rounded.
  return TruncaCasas(2, SomaValorNota(n, Somar(itens).Produtos) - n.NTVICMSDESO);
}

TRetencaoIR CalculaRetencaoIR(const std::vector<TItemCalculo>& itens, bool orgaoPublico) {
  TRetencaoIR r;
  for (const TItemCalculo& i : itens) {
    const double liquido = i.TOTAL_LIQUIDO();
    r.TotalItens += liquido;
    if (!orgaoPublico) continue;
    r.Base += liquido;
    const bool combustivel = i.TipoProduto == 2 || i.TipoProduto == 10;
    // A net value of 1000 withholds 2.40 on fuel and 12.00 on other goods. Rounding waits until
    // all items are added.
    r.Retencao += liquido * (combustivel ? 0.24 : 1.2) / 100;
  }
  r.Base = rtl::RoundABNT(r.Base, 2);
  r.Retencao = rtl::RoundABNT(r.Retencao, 2);
  return r;
}

}  // namespace invoicing::manual
