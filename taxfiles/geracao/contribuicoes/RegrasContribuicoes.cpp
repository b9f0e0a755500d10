/*
 * Turns raw database values into the codes and amounts that the EFD-Contribuições records carry,
 * and stops a run whose period or layout version does not fit. The code functions are stateless:
 * most read a field through InteiroOu or Limpo and fall back to a fixed default when it is null or
 * unreadable. The consumer-invoice part builds a tax group, rounding its total, its split by
 * nature and its contributions so that they agree to the cent.
 */
#include "taxfiles/geracao/contribuicoes/RegrasContribuicoes.h"

#include <algorithm>

#include "core/Exec.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "platform/validation/FiscValidador.h"
#include "taxfiles/common/VersoesLeiaute.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "taxfiles/contribuicoes/Enumeracoes.h"

namespace taxfiles::contribuicoes_dados {

// Returns normally only when the period passes the month check and the chosen version, trimmed,
// equals the one for the start date. The missing-version check must stay ahead of the comparison,
// which dereferences the optional.
void ConferePeriodoEVersao(rtl::TDateTime inicio, rtl::TDateTime fim, const std::string& escolhida) {
  screens::ConfereMesEncerrado(inicio, fim, rtl::TDateTime::Today());
  const auto versao = VersaoDoPeriodo(TArquivoSped::Contribuicoes, inicio);
  if (!versao) throw screens::EGeracaoInterrompida(SemVersaoDoPeriodo(TArquivoSped::Contribuicoes, inicio));
  if (rtl::Trim(escolhida) != *versao)
    throw screens::EGeracaoInterrompida("O período que começa em " + rtl::DateToStr(inicio) + " é do leiaute " +
                                        *versao + " do EFD-Contribuições, e a versão escolhida é " +
                                        rtl::Trim(escolhida) + ": o validador só aceita o arquivo no leiaute do seu "
                                        "período. Escolha a versão " + *versao + " e gere o arquivo de novo.");
}

namespace {

// Null and text that does not parse as an integer both give the default, so callers never have to
// tell them apart.
long long InteiroOu(const rtl::Variant& v, long long padrao) {
  long long n = 0;
  return !v.IsNull() && rtl::TryStrToInt(rtl::Trim(v.AsString()), n) ? n : padrao;
}

std::string DoisDigitos(long long n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

}  // namespace

std::string Limpo(const std::string& texto) { return rtl::Trim(core::TExec::RemoveCaractesresEspeciais(texto)); }

// The length is taken after cleaning, because a CPF with its punctuation has 14 characters and
// would pass for a CNPJ. An empty document yields two empty fields.
TDocumento SepararDocumento(const std::string& cpfCnpj) {
  const std::string doc = Limpo(cpfCnpj);
  if (doc.size() > 11) return {doc, ""};
  return {"", doc};
}

std::string InscricaoParticipante(const std::string& ie) {
  const std::string limpa = Limpo(ie);
  if (limpa.empty() || rtl::UpperCase(limpa) == "ISENTO") return "";
  return limpa;
}

std::string IndicadorPagamentoNota(const rtl::Variant& forma) {
  return screens::IndicadorPagamento(InteiroOu(forma, 0));
}

std::string IndicadorFreteNota(const rtl::Variant& modalidade) {
  return screens::IndicadorFrete(modalidade.IsNull() ? std::string() : modalidade.AsString());
}

std::string TipoItemProduto(const rtl::Variant& tipo) {
  using contribuicoes::TFiscTipoItem;
  const long long n = InteiroOu(tipo, 0);
  // The range is checked before the cast, so an unknown number becomes "00" instead of an invalid
  // enumerator.
  if (n < 0 || n > static_cast<long long>(TFiscTipoItem::tiOutras)) return "00";
  return contribuicoes::CodigoTipoItem(static_cast<TFiscTipoItem>(n));
}

// Regime 1 takes the CSOSN, or 500 without a readable one. Otherwise the origin is put before the
// CST and the result padded to three digits: origin "1" with "00" gives "100", origin "0" with
// "60" gives "060". A blank CST gives "060" whatever the origin.
std::string CstIcmsItem(const db::TDataSet& item, int regime) {
  if (regime == 1) return std::to_string(InteiroOu(item.FieldByName("CCSOSN").Value(), 500));
  const std::string cst = rtl::Trim(item.FieldByName("CICMS_CST").AsString());
  const long long n = cst.empty() ? 60 : InteiroOu(rtl::Trim(item.FieldByName("CICMS_ORIG").AsString()) + cst, 60);
  return rtl::PadLeft(std::to_string(n), 3, '0');
}

std::string CodigoDoisDigitos(const rtl::Variant& codigo, int padrao) { return DoisDigitos(InteiroOu(codigo, padrao)); }

std::string CstContribuicaoItem(const rtl::Variant& cst, bool entrada) {
  return screens::CstContribuicao(cst.IsNull() ? std::string() : cst.AsString(), entrada);
}

bool CstPorUnidade(const std::string& cst) { return cst == "03"; }

// A blank code comes out empty, which is what TReceitasPorNatureza::Item tests for a missing
// nature.
std::string NaturezaReceita(const std::string& codigo) { return rtl::Trim(codigo); }

namespace {

// The parts rounded to the cent, with what the rounding took from the
// rounded total (or added to it) on the largest part, so that they add up to it.
void EmCentavos(std::vector<TParteNatureza>& partes, rtl::Currency total) {
  // Without parts there is no largest one, and the iterator below could not be dereferenced.
  if (partes.empty()) return;
  const auto maior = std::max_element(
      partes.begin(), partes.end(), [](const TParteNatureza& a, const TParteNatureza& b) { return a.valor < b.valor; });
  // Starts at the rounded total and loses each rounded part, so what is left may be positive or
  // negative. For 10.00 split as 3.333, 3.333 and 3.334, each part becomes 3.33 and the 0.01 left
  // makes the third 3.34.
  rtl::Currency resto = total.Round(2);
  for (TParteNatureza& p : partes) {
    p.valor = p.valor.Round(2);
    resto -= p.valor;
  }
  maior->valor += resto;
}

}  // namespace

// Expects r.Naturezas to be filled already, with parts that make up vlOpr, since it adjusts them
// in place and sets the other fields around them.
void PreencheGrupoNFCe(TGrupoNFCe& r, const std::string& cfop, const std::string& cstPis,
                       const std::string& cstCofins, double aliqPis, double aliqCofins, rtl::Currency vlOpr,
                       rtl::Currency vlDesc) {
  EmCentavos(r.Naturezas, vlOpr);
  r.Cfop = cfop;
  r.VlOpr = vlOpr.Round(2).ToDouble();
  r.VlDesc = vlDesc.Round(2).ToDouble();
  r.CstPis = cstPis;
  r.CstCofins = cstCofins;
  r.AliqPis = aliqPis;
  r.AliqCofins = aliqCofins;
  // A rate of zero leaves the base at zero too, and so the contribution. With a rate, the base is
  // the whole VlOpr; VlDesc is not taken off here. For 200.00 at 1.65 the PIS is 3.30.
  r.BasePis = r.AliqPis > 0 ? r.VlOpr : 0;
  r.BaseCofins = r.AliqCofins > 0 ? r.VlOpr : 0;
  r.VlPis = rtl::RoundTo(r.AliqPis / 100 * r.BasePis, 2);
  r.VlCofins = rtl::RoundTo(r.AliqCofins / 100 * r.BaseCofins, 2);
}

TGrupoNFCe GrupoNFCe(const std::string& cfop, const std::string& cstPis, const std::string& cstCofins,
                     double aliqPis, double aliqCofins, rtl::Currency vlOpr, rtl::Currency vlDesc,
                     std::vector<TParteNatureza> naturezas) {
  TGrupoNFCe r;
  // The parts must be in place before the call below, which rounds them against the total.
  r.Naturezas = std::move(naturezas);
  PreencheGrupoNFCe(r, cfop, cstPis, cstCofins, aliqPis, aliqCofins, vlOpr, vlDesc);
  return r;
}

}  // namespace taxfiles::contribuicoes_dados
