/*
 * Checks payables before they are saved, settled or accepted in their dialog, and turns stored
 * texts into combo positions. Each check stops at its first failure, so the order of the tests
 * decides which message the user sees. Nothing is kept between calls.
 */
#include "finance/expenses/Despesas.h"

#include <iterator>

#include "platform/rtl/Strings.h"

namespace finance {

namespace {

template <std::size_t N>
int Indice(const char* const (&lista)[N], const std::string& texto, int atual) {
  // An empty text clears the selection, while an unknown one must not.
  if (texto.empty()) return -1;
  for (std::size_t i = 0; i < N; ++i)
    if (texto == lista[i]) return static_cast<int>(i);
  return atual;
}

}  // namespace

int IndiceTipoDespesa(const std::string& tipo, int atual) { return Indice(kTiposDespesa, tipo, atual); }

int IndiceGrupoDespesa(const std::string& grupo, int atual) {
  // Upper-casing lets "despesas" match here; a type written "fixa" finds no match and keeps the
  // current index.
  return Indice(kGruposDespesa, rtl::UpperCase(grupo), atual);
}

std::optional<TRecusa> ValidarDespesa(const TLancamentoDespesa& d) {
  if (d.CodDespesa == 0) return TRecusa{"Favor Preencher a Despesa", TCampoDespesa::Despesa};
  if (d.Tipo.empty()) return TRecusa{"Favor Preencher o Tipo", TCampoDespesa::Tipo};
  if (d.Grupo.empty()) return TRecusa{"Favor Preencher o Grupo", TCampoDespesa::Grupo};
  if (rtl::Trim(d.Referencia).empty()) return TRecusa{"Favor Preencher a Referência", TCampoDespesa::Referencia};
  if (!d.Vencimento) return TRecusa{"Favor Preencher o Vencimento", TCampoDespesa::Vencimento};
  // The form becomes compulsory once there is a payment date.
  if (d.Pagamento && d.IdForma == 0)
    return TRecusa{"Favor Preencher a Forma de Pagamento", TCampoDespesa::Forma};
  return std::nullopt;
}

std::string ValidarBaixa(const std::optional<rtl::TDateTime>& pagamento, int idForma, rtl::TDateTime hoje) {
  if (!pagamento) return "Favor informar a data de pagamento.";
  if (idForma == 0) return "Favor informar a Forma de pagamento.";
  // Times are cut off, so a payment made later today is not past the limit. Exactly 30 days back
  // still passes.
  const rtl::TDateTime dia = pagamento->DateOnly();
  const rtl::TDateTime limite = hoje.DateOnly();
  if (dia > limite || dia < limite.IncDay(-30)) return "Data pagamento inválida.";
  return {};
}

std::string ValidarNFEDespesa(int codDespesa, const std::string& forma,
                              const std::optional<rtl::TDateTime>& pagamento) {
  if (codDespesa == 0) return "Favor informar a despesa.";
  const bool temForma = !rtl::Trim(forma).empty();
  // A date of value 0 counts as not filled in.
  const bool temData = pagamento && pagamento->Value() > 0;
  if ((temForma || temData) && !(temForma && temData)) return "Favor informar Data pag./Tipo pag.";
  return {};
}

}  // namespace finance
