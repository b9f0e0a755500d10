#pragma once
// The rules both EFD-Contribuições routes apply to what they read: the
// participant's document and registration, the item's situation codes, and
// a consumer invoice's tax group.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace taxfiles::contribuicoes_dados {

// The member of an enumeration whose layout code is the text, by the
// writer's own converter; raises std::invalid_argument naming the field.
template <class E, class F>
E PeloCodigo(const std::string& codigo, F codigoDe, E ultimo, const char* campo) {
  for (int i = 0; i <= static_cast<int>(ultimo); ++i) {
    const E valor = static_cast<E>(i);
    if (codigoDe(valor) == codigo) return valor;
  }
  throw std::invalid_argument(std::string("campo ") + campo + " com código inválido: \"" + codigo + "\"");
}

// The same, or `padrao` when no member has that code.
template <class E, class F>
E PeloCodigoOu(const std::string& codigo, F codigoDe, E ultimo, E padrao) {
  for (int i = 0; i <= static_cast<int>(ultimo); ++i)
    if (codigoDe(static_cast<E>(i)) == codigo) return static_cast<E>(i);
  return padrao;
}

// The period of a file and its layout, checked before anything is written:
// one calendar month that has ended, filed in the version the table of
// versions gives its start; a chosen version (`escolhida`, "006") that is not
// it stops the run as well. Raises screens::EGeracaoInterrompida saying what
// to correct.
void ConferePeriodoEVersao(rtl::TDateTime inicio, rtl::TDateTime fim, const std::string& escolhida);

// The text trimmed, without the ( ) , . / \ and - that documents are written with.
std::string Limpo(const std::string& texto);

// A CPF or CNPJ as stored (with punctuation): more than 11 digits is a CNPJ.
struct TDocumento {
  std::string Cnpj, Cpf;
};
TDocumento SepararDocumento(const std::string& cpfCnpj);

// The participant's state registration without punctuation; empty for
// "ISENTO". The writer checks it against the state, as in every tax file.
std::string InscricaoParticipante(const std::string& ie);

// The layout's payment code ("0" cash, "1" credit, "9" other) of a note's
// stored indicator (1 cash, 2 credit, 3 other; none or another is credit),
// and its freight code from the stored freight mode ("9" without one), as
// the EFD ICMS/IPI states them (screens::IndicadorPagamento, IndicadorFrete).
std::string IndicadorPagamentoNota(const rtl::Variant& forma);
std::string IndicadorFreteNota(const rtl::Variant& modalidade);

// The product's item type as the layout writes it ("00" when unset).
std::string TipoItemProduto(const rtl::Variant& tipo);

// The item's ICMS situation as three digits (origin and CST; "060" when they
// are not a number), or its CSOSN for a company of the Simples Nacional
// (regime 1; "500" when not a number).
std::string CstIcmsItem(const db::TDataSet& item, int regime);
// A stored code read as a number, in two digits; `padrao` when it is not one.
std::string CodigoDoisDigitos(const rtl::Variant& codigo, int padrao);
// The item's PIS or COFINS code as stored, two digits; "98" for an inbound
// and "07" for an outbound item without one.
std::string CstContribuicaoItem(const rtl::Variant& cst, bool entrada);
// Only a code charged per unit of product carries a quantity base.
bool CstPorUnidade(const std::string& cst);

// The nature of revenue of a product's line (M410, M810): the product's
// "Cód. Natureza" as stored, trimmed; empty for a product without one.
std::string NaturezaReceita(const std::string& codigo);

// The part of a line's value that is of one nature of revenue.
struct TParteNatureza {
  std::string natureza;
  rtl::Currency valor;
  bool operator==(const TParteNatureza&) const = default;
};

// A consumer invoice's items of one product tax setting and CFOP: PIS and
// COFINS on the same net base (the items' net value) at the products' rates.
// The products of one setting may be of several natures of revenue (petrol
// and diesel): Naturezas holds VlOpr by nature, in cents that add up to it,
// where the group's revenue bears no contribution (M410, M810); the reader
// leaves it empty for the other groups, which block M files by CST alone.
struct TGrupoNFCe {
  std::string Cfop, CstPis, CstCofins;
  double VlOpr = 0, VlDesc = 0;
  double AliqPis = 0, BasePis = 0, VlPis = 0;
  double AliqCofins = 0, BaseCofins = 0, VlCofins = 0;
  std::vector<TParteNatureza> Naturezas;
};
// The group of the given CFOP, CSTs (as CstContribuicaoItem gives the stored
// ones of an outbound item) and rates (in percent) whose items' net values
// (vlOpr) and discounts (vlDesc) sum as given, their net values by nature
// as `naturezas` (which add up to vlOpr; rounded to the cent, the largest
// part takes what the rounding left over).
TGrupoNFCe GrupoNFCe(const std::string& cfop, const std::string& cstPis, const std::string& cstCofins,
                     double aliqPis, double aliqCofins, rtl::Currency vlOpr, rtl::Currency vlDesc,
                     std::vector<TParteNatureza> naturezas);
// The same group in `r`, its natures already in r.Naturezas (a group made
// again in the same place reuses the room of its texts and natures).
void PreencheGrupoNFCe(TGrupoNFCe& r, const std::string& cfop, const std::string& cstPis,
                       const std::string& cstCofins, double aliqPis, double aliqCofins, rtl::Currency vlOpr,
                       rtl::Currency vlDesc);

}  // namespace taxfiles::contribuicoes_dados
