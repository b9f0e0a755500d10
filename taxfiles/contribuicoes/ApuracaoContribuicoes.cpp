/*
 * Sums PIS and Cofins over documents and writes the result into the records of block M. Both Soma
 * overloads turn their input into one portion per contribution and pass the pair on as revenue or
 * acquisition; SomaReceita and SomaAquisicao then group the portions in pis_ and cofins_, under
 * the regime held in incidencia_. Preenche reads those sums without changing them, so it belongs
 * after the last Soma. PreencheLado serves both contributions through BlocoPis and BlocoCofins.
 * The order of the maps fixes the order of the records and the order in which credits are used up.
 */
#include "taxfiles/contribuicoes/ApuracaoContribuicoes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rtl/Format.h"

namespace taxfiles::contribuicoes {

namespace {

using rtl::Currency;

// The general rates of each regime, percent.
constexpr double kPisNaoCumulativo = 1.65, kPisCumulativo = 0.65;
constexpr double kCofinsNaoCumulativo = 7.6, kCofinsCumulativo = 3.0;

// Rates are doubles, so they are compared with a tolerance below the fourth decimal: 1.65 and
// 1.6501 still count as different.
bool Igual(double a, double b) { return std::fabs(a - b) < 0.00005; }

// The comparison is on text, which agrees with numeric order for two-digit codes; an empty code
// sorts before "50" and gives no credit.
bool DaCredito(const std::string& cst) { return cst >= "50" && cst <= "56"; }

// Decides which of the two totals a group joins. A code not listed here is added to the cumulative
// one, so a new non-cumulative code must be entered in the list.
bool NaoCumulativo(TFiscCodCont c) {
  switch (c) {
    case TFiscCodCont::ccNaoAcumAliqBasica:
    case TFiscCodCont::ccNaoAcumAliqDiferenciada:
    case TFiscCodCont::ccNaoAcumAliqUnidProduto:
    case TFiscCodCont::ccNaoAcumAliqBasicaAtivImobiliaria:
    case TFiscCodCont::ccApuradaPorST:
    case TFiscCodCont::ccApuradaPorSTManaus:
    case TFiscCodCont::ccApuradaSCPNaoCumulativa:
      return true;
    default:
      return false;
  }
}

// Null reads as zero here and in Moeda, so later code cannot tell an absent rate from a rate of 0.
double Numero(const rtl::Variant& v) { return v.IsNull() ? 0 : v.AsFloat(); }
Currency Moeda(const rtl::Variant& v) { return v.IsNull() ? Currency() : v.AsCurrency(); }

// Rounds to cents per group, not per item: a base of 1000.00 at 1.65 gives 16.50.
Currency Percentual(Currency base, double aliquota) { return (base * (aliquota / 100)).Round(2); }
Currency PorUnidade(double quantidade, double aliquota) { return Currency::FromDouble(quantidade * aliquota).Round(2); }

// The contribution of one assessed group, as M210/M610 state it.
Currency Contribuicao(const std::tuple<TFiscCodCont, double, bool>& chave,
                      const TApuracaoContribuicoes::Devida& d) {
  // The middle of the key is a percentage or an amount per unit; the flag after it says which, and
  // so whether the base or the quantity is multiplied.
  const double aliquota = std::get<1>(chave);
  return std::get<2>(chave) ? PorUnidade(d.quantidade, aliquota) : Percentual(d.base, aliquota);
}

// What the credits discount from the non-cumulative contribution, in order;
// the rest stays as the credit's balance.
struct Desconto {
  Currency descontado, saldo;
  // True when the credit was used up, which includes a credit of zero.
  bool total = true;
};

template <class Credito>
std::vector<Desconto> Descontos(const Credito& creditos, Currency devida) {
  std::vector<Desconto> out;
  for (const auto& [chave, c] : creditos) {
    const Currency disponivel = Percentual(c.base, chave.second);
    // The inner max keeps a negative contribution from producing a negative discount.
    const Currency d = std::min(disponivel, std::max(devida, Currency()));
    devida -= d;
    out.push_back({d, disponivel - d, d == disponivel});
  }
  return out;
}

// M200 and M600 carry the same totals.
template <class Totais>
void Totaliza(Totais& t, Currency naoCumulativa, Currency cumulativa, Currency descontado) {
  t.VL_TOT_CONT_NC_PER = naoCumulativa;
  t.VL_TOT_CRED_DESC = descontado;
  // Descontos takes no more than the contribution, so this does not fall below zero unless the
  // contribution itself is negative.
  t.VL_TOT_CONT_NC_DEV = naoCumulativa - descontado;
  t.VL_CONT_NC_REC = t.VL_TOT_CONT_NC_DEV;
  t.VL_TOT_CONT_CUM_PER = cumulativa;
  t.VL_CONT_CUM_REC = cumulativa;
  t.VL_TOT_CONT_REC = t.VL_CONT_NC_REC + t.VL_CONT_CUM_REC;
}

}  // namespace

void TApuracaoContribuicoes::SomaReceita(Lado& lado, const TParcelaContribuicao& p, double basica,
                                         double basicaCumulativa) {
  if (CstSemContribuicao(p.cst)) {
    lado.semContribuicao[p.cst] += p.valor;
    return;
  }
  // Revenue under another CST is left out of the sums without a report.
  if (p.cst != "01" && p.cst != "02" && p.cst != "03" && p.cst != "05") return;
  // Under both regimes the rate tells which one a revenue is assessed in.
  const bool cumulativa = incidencia_ == TFiscCodIncTrib::codEscrOpIncCumulativo ||
                          (incidencia_ == TFiscCodIncTrib::codEscrOpIncAmbos && Igual(p.aliquota, basicaCumulativa));
  const bool porUnidade = p.cst == "03";
  TFiscCodCont codigo;
  if (p.cst == "05") {
    codigo = TFiscCodCont::ccApuradaPorST;
  } else if (porUnidade) {
    codigo = cumulativa ? TFiscCodCont::ccAcumAliqUnidProduto : TFiscCodCont::ccNaoAcumAliqUnidProduto;
  } else {
    // The basic code needs both CST 01 and the general rate of the regime: CST 01 at 1.65 is basic
    // outside the cumulative regime, while CST 02 is differentiated at whatever rate.
    const bool geral = p.cst == "01" && Igual(p.aliquota, cumulativa ? basicaCumulativa : basica);
    codigo = cumulativa ? (geral ? TFiscCodCont::ccAcumAliqBasica : TFiscCodCont::ccAcumAliqDiferenciada)
                        : (geral ? TFiscCodCont::ccNaoAcumAliqBasica : TFiscCodCont::ccNaoAcumAliqDiferenciada);
  }
  // The rate is part of the key, so each rate gets its own group, and the flag keeps a percentage
  // apart from an equal amount per unit. A group starts from zero on first use.
  auto& d = lado.devidas[{codigo, porUnidade ? p.aliquotaQuantidade : p.aliquota, porUnidade}];
  d.receita += p.valor;
  d.base += p.base;
  d.quantidade += p.quantidade;
}

void TApuracaoContribuicoes::SomaAquisicao(Lado& lado, const TParcelaContribuicao& p, double basica) {
  // Leaving here for a CST outside 50 to 56 also guards the read of its second character below.
  if (incidencia_ == TFiscCodIncTrib::codEscrOpIncCumulativo || !DaCredito(p.cst)) return;
  // Type of credit: the revenues it is bound to (the CST's order from 50), then
  // the general rate, another rate, or a rate per unit.
  const char tipo = static_cast<char>('1' + (p.cst[1] - '0'));
  const bool porUnidade = p.aliquota == 0 && p.aliquotaQuantidade != 0;
  const std::string codigo =
      std::string(1, tipo) + (porUnidade ? "03" : Igual(p.aliquota, basica) ? "01" : "02");
  auto& c = lado.creditos[{codigo, p.aliquota}];
  c.base += p.base;
  // The shares per CST add up to c.base; they become the detail records under the credit.
  c.basePorCst[p.cst] += p.base;
}

// The two contributions are grouped apart, as the same item can have a different CST, base or rate
// in each.
void TApuracaoContribuicoes::Receita(const TParcelaContribuicao& pis, const TParcelaContribuicao& cofins) {
  SomaReceita(pis_, pis, kPisNaoCumulativo, kPisCumulativo);
  SomaReceita(cofins_, cofins, kCofinsNaoCumulativo, kCofinsCumulativo);
}

void TApuracaoContribuicoes::Aquisicao(const TParcelaContribuicao& pis, const TParcelaContribuicao& cofins) {
  SomaAquisicao(pis_, pis, kPisNaoCumulativo);
  SomaAquisicao(cofins_, cofins, kCofinsNaoCumulativo);
}

void TApuracaoContribuicoes::Soma(const TRegistroC100& documento, const TRegistroC170& i) {
  const Currency valor = i.VL_ITEM - i.VL_DESC;
  const TParcelaContribuicao pis{CodigoCstPis(i.CST_PIS), valor, Moeda(i.VL_BC_PIS), Numero(i.ALIQ_PIS_PERC),
                                 Numero(i.QUANT_BC_PIS), Numero(i.ALIQ_PIS_R)};
  const TParcelaContribuicao cofins{CodigoCstCofins(i.CST_COFINS), valor, Moeda(i.VL_BC_COFINS),
                                    Numero(i.ALIQ_COFINS_PERC), Numero(i.QUANT_BC_COFINS), Numero(i.ALIQ_COFINS_R)};
  // The direction of the document decides, not the CST: an operation other than an outgoing one is
  // taken as an acquisition.
  if (documento.IND_OPER == TFiscIndTipoOper::tpSaidaPrestacao) {
    Receita(pis, cofins);
  } else {
    Aquisicao(pis, cofins);
  }
}

void TApuracaoContribuicoes::Soma(const TRegistroC175& g) {
  // The group's amount is already net of its discount, which it states only
  // for the record.
  const Currency valor = Moeda(g.VL_OPR);
  // There is no document to give a direction here, so the group is taken as revenue.
  Receita({CodigoCstPis(g.CST_PIS), valor, Moeda(g.VL_BC_PIS), Numero(g.ALIQ_PIS), Numero(g.QUANT_BC_PIS),
           Numero(g.ALIQ_PIS_QUANT)},
          {CodigoCstCofins(g.CST_COFINS), valor, Moeda(g.VL_BC_COFINS), Numero(g.ALIQ_COFINS),
           Numero(g.QUANT_BC_COFINS), Numero(g.ALIQ_COFINS_QUANT)});
}

namespace {

// The records of one contribution: PIS (M100 ... M410) or Cofins (M500 ... M810).
struct BlocoPis {
  static constexpr const char* kSemContribuicao = "M400";
  static const TNaturezasDaReceita::TPorCst& Naturezas(const TNaturezasDaReceita& n) { return n.pis; }
  static auto* Credito(TBloco_M& b) { return b.RegistroM100New(); }
  static auto* Base(TBloco_M& b) { return b.RegistroM105New(); }
  static auto* Totais(TBloco_M& b) { return b.RegistroM200New(); }
  static auto* Devida(TBloco_M& b) { return b.RegistroM210New(); }
  static auto* SemContribuicao(TBloco_M& b) { return b.RegistroM400New(); }
  static auto* Natureza(TBloco_M& b) { return b.RegistroM410New(); }
  static TFiscCstPis Cst(const std::string& c) {
    // Searches the enum for the value whose code matches, so the values must run without gaps from
    // 0 to stpisNenhum, which is also the answer when no code matches.
    for (int i = 0; i <= static_cast<int>(TFiscCstPis::stpisNenhum); ++i)
      if (CodigoCstPis(static_cast<TFiscCstPis>(i)) == c) return static_cast<TFiscCstPis>(i);
    return TFiscCstPis::stpisNenhum;
  }
};
// Has the same member names as BlocoPis because PreencheLado reaches both through its template
// parameter; a member that it needs must exist in the two.
struct BlocoCofins {
  static constexpr const char* kSemContribuicao = "M800";
  static const TNaturezasDaReceita::TPorCst& Naturezas(const TNaturezasDaReceita& n) { return n.cofins; }
  static auto* Credito(TBloco_M& b) { return b.RegistroM500New(); }
  static auto* Base(TBloco_M& b) { return b.RegistroM505New(); }
  static auto* Totais(TBloco_M& b) { return b.RegistroM600New(); }
  static auto* Devida(TBloco_M& b) { return b.RegistroM610New(); }
  static auto* SemContribuicao(TBloco_M& b) { return b.RegistroM800New(); }
  static auto* Natureza(TBloco_M& b) { return b.RegistroM810New(); }
  static TFiscCstCofins Cst(const std::string& c) {
    for (int i = 0; i <= static_cast<int>(TFiscCstCofins::stcofinsNenhum); ++i)
      if (CodigoCstCofins(static_cast<TFiscCstCofins>(i)) == c) return static_cast<TFiscCstCofins>(i);
    return TFiscCstCofins::stcofinsNenhum;
  }
};

// The two contributions' records differ in the names of a few fields only.
void Aliquota(TRegistroM210& r, const rtl::Variant& a, const rtl::Variant& q, const rtl::Variant& aq) {
  r.ALIQ_PIS = a;
  r.QUANT_BC_PIS = q;
  r.ALIQ_PIS_QUANT = aq;
}
void Aliquota(TRegistroM610& r, const rtl::Variant& a, const rtl::Variant& q, const rtl::Variant& aq) {
  r.ALIQ_COFINS = a;
  r.QUANT_BC_COFINS = q;
  r.ALIQ_COFINS_QUANT = aq;
}
void Base(TRegistroM100& r, Currency base, double aliquota) {
  r.VL_BC_PIS = base;
  r.ALIQ_PIS = aliquota;
}
void Base(TRegistroM500& r, Currency base, double aliquota) {
  r.VL_BC_COFINS = base;
  r.ALIQ_COFINS = aliquota;
}
void Base(TRegistroM105& r, Currency base) {
  r.VL_BC_PIS_TOT = base;
  // The whole base is stated as non-cumulative: SomaAquisicao keeps no credits under the purely
  // cumulative regime.
  r.VL_BC_PIS_CUM = Currency();
  r.VL_BC_PIS_NC = base;
  r.VL_BC_PIS = base;
}
void Base(TRegistroM505& r, Currency base) {
  r.VL_BC_COFINS_TOT = base;
  r.VL_BC_COFINS_CUM = Currency();
  r.VL_BC_COFINS_NC = base;
  r.VL_BC_COFINS = base;
}
void Cst(TRegistroM105& r, TFiscCstPis c) { r.CST_PIS = c; }
void Cst(TRegistroM505& r, TFiscCstCofins c) { r.CST_COFINS = c; }
void Cst(TRegistroM400& r, TFiscCstPis c) { r.CST_PIS = c; }
void Cst(TRegistroM800& r, TFiscCstCofins c) { r.CST_COFINS = c; }
// No adjustments are applied, so the adjusted base repeats VL_BC_CONT, which must be set before
// the call.
void AjusteBase(TRegistroM210& r) { r.VL_BC_CONT_AJUS = r.VL_BC_CONT; }
void AjusteBase(TRegistroM610& r) { r.VL_BC_CONT_AJUS = r.VL_BC_CONT; }

template <class R>
void Natureza(R& r, const std::string& natureza, Currency valor) {
  r.NAT_REC = natureza;
  r.VL_REC = valor;
}

Currency Soma(const std::map<std::string, Currency>& porNatureza) {
  Currency total;
  for (const auto& [natureza, valor] : porNatureza) total += valor;
  return total;
}

void RelataNaturezas(const TBloco_M& bloco, const char* registro, const std::string& cst, Currency naturezas,
                     Currency receita) {
  // The mismatch is only reported, and without a handler it passes silently; the records are
  // written either way.
  if (!bloco.OnError) return;
  const auto texto = [](Currency v) { return rtl::FormatCurr("#,##0.00", v); };
  bloco.OnError(std::string("Registro ") + registro + " do CST " + cst + ": as naturezas da receita somam " +
                texto(naturezas) + ", e a receita sem contribuição do CST nos registros do bloco C é " +
                texto(receita) + ".");
}

template <class B>
void PreencheLado(TBloco_M& bloco, const TApuracaoContribuicoes::Lado& lado,
                  const TNaturezasDaReceita& todasNaturezas) {
  // Both totals are summed before any record is made, because the first credit record already
  // needs to know how much contribution there is to discount.
  Currency naoCumulativa, cumulativa;
  for (const auto& [chave, d] : lado.devidas) {
    (NaoCumulativo(std::get<0>(chave)) ? naoCumulativa : cumulativa) += Contribuicao(chave, d);
  }
  const auto descontos = Descontos(lado.creditos, naoCumulativa);
  Currency descontado;
  std::size_t n = 0;
  for (const auto& [chave, c] : lado.creditos) {
    // Pairs by position, so this loop must walk the same map as Descontos and advance n once per
    // credit.
    const Desconto& d = descontos[n++];
    auto* m = B::Credito(bloco);
    m->COD_CRED = chave.first;
    m->IND_CRED_ORI = TFiscIndCredOri::icoOperProprias;
    Base(*m, c.base, chave.second);
    m->VL_CRED = Percentual(c.base, chave.second);
    m->VL_CRED_DISP = m->VL_CRED;
    m->IND_DESC_CRED = d.total ? TFiscIndDescCred::idcTotal : TFiscIndDescCred::idcParcial;
    m->VL_CRED_DESC = d.descontado;
    m->SLD_CRED = d.saldo;
    descontado += d.descontado;
    for (const auto& [cst, base] : c.basePorCst) {
      // Made after its credit record, under which it belongs; the records that follow keep the
      // same order of parent before child.
      auto* b = B::Base(bloco);
      // The documents say no more than that goods were bought.
      b->NAT_BC_CRED = TFiscNatBcCred::bccAqBensRevenda;
      Cst(*b, B::Cst(cst));
      Base(*b, base);
    }
  }
  Totaliza(*B::Totais(bloco), naoCumulativa, cumulativa, descontado);
  for (const auto& [chave, d] : lado.devidas) {
    const auto& [codigo, aliquota, porUnidade] = chave;
    auto* m = B::Devida(bloco);
    m->COD_CONT = codigo;
    m->VL_REC_BRT = d.receita;
    // A group per unit states its quantity and leaves the base at zero; the branch below likewise
    // leaves the percentage null, or the two unit fields null in the other case.
    m->VL_BC_CONT = porUnidade ? Currency() : d.base;
    AjusteBase(*m);
    if (porUnidade) {
      Aliquota(*m, rtl::Variant(), d.quantidade, aliquota);
    } else {
      Aliquota(*m, aliquota, rtl::Variant(), rtl::Variant());
    }
    m->VL_CONT_APUR = Contribuicao(chave, d);
    m->VL_CONT_PER = m->VL_CONT_APUR;
  }
  const auto& naturezas = B::Naturezas(todasNaturezas);
  for (const auto& [cst, total] : lado.semContribuicao) {
    auto* m = B::SemContribuicao(bloco);
    Cst(*m, B::Cst(cst));
    m->VL_TOT_REC = total;
    const auto n = naturezas.find(cst);
    // The breakdown by nature is used when it adds up exactly to the revenue of the CST. For
    // 100.00, natures of 60.00 and 40.00 give two records; 60.00 and 30.00 are reported and
    // replaced by one record of 100.00 without a nature. A CST with no breakdown gets that single
    // record without a report.
    const bool somam = n != naturezas.end() && Soma(n->second) == total;
    if (n != naturezas.end() && !somam) RelataNaturezas(bloco, B::kSemContribuicao, cst, Soma(n->second), total);
    if (!somam) {
      Natureza(*B::Natureza(bloco), {}, total);
      continue;
    }
    for (const auto& [natureza, valor] : n->second) Natureza(*B::Natureza(bloco), natureza, valor);
  }
  // The opposite case: natures given for a CST that the documents never brought. They are reported
  // against a revenue of zero and get no record.
  for (const auto& [cst, porNatureza] : naturezas)
    if (!lado.semContribuicao.contains(cst)) RelataNaturezas(bloco, B::kSemContribuicao, cst, Soma(porNatureza), {});
}

}  // namespace

void TApuracaoContribuicoes::Preenche(TBloco_M& bloco, const TNaturezasDaReceita& naturezas) const {
  // The opening record comes first, as the others belong under it, and it declares data even when
  // nothing was summed.
  bloco.RegistroM001New()->IND_MOV = TFiscIndMov::imComDados;
  PreencheLado<BlocoPis>(bloco, pis_, naturezas);
  PreencheLado<BlocoCofins>(bloco, cofins_, naturezas);
}

}  // namespace taxfiles::contribuicoes
