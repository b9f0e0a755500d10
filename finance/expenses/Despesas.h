#pragma once
// The rules of the payables (DESPESAS_MOVIMENTO) that the expense screens
// apply: what an entry must have before it is written, the settlement's
// checks, and the expense dialog's checks. Plain functions, no widget.

#include <optional>
#include <string>

#include "platform/rtl/DateTime.h"

namespace finance {

// The fixed lists of the entry's combos; an index of -1 is no selection.
inline constexpr const char* kTiposDespesa[] = {"FIXA", "VARIÁVEL", "NÃO FISCAL"};
inline constexpr const char* kGruposDespesa[] = {"DESPESAS", "MERCADORIAS"};
// The index of a stored TIPO / GRUPO in its combo: -1 for an empty text,
// `atual` (the combo left as it is) for a text not in the list. The group is
// compared in upper case.
int IndiceTipoDespesa(const std::string& tipo, int atual);
int IndiceGrupoDespesa(const std::string& grupo, int atual);

// One payable as the entry screen holds it.
struct TLancamentoDespesa {
  int Codigo = 0;      // the key when editing
  int CodDespesa = 0;  // expense type; 0 none
  std::string Tipo, Grupo, Referencia;
  std::optional<rtl::TDateTime> Vencimento;
  double Valor = 0;
  int IdFornecedor = 0;  // 0 none
  std::string NomeFornecedor;
  int IdConta = 0;
  std::string NumeroNF, SerieNF, ChaveNF;
  std::optional<rtl::TDateTime> Pagamento;
  int IdForma = 0;
  std::string ContaContabil;  // PLANO_CONTAS.CONTA; empty none
};

// Where a refused entry sends the focus.
enum class TCampoDespesa { Despesa, Tipo, Grupo, Referencia, Vencimento, Forma };

struct TRecusa {
  std::string Mensagem;
  TCampoDespesa Campo;
};

// The first check the entry fails, in the screen's order; nothing when it may be written.
std::optional<TRecusa> ValidarDespesa(const TLancamentoDespesa& d);

// The settlement's checks before its question; empty when it may go on.
// `hoje` is the workstation's date: the payment date may lie from 30 days
// before it up to it.
std::string ValidarBaixa(const std::optional<rtl::TDateTime>& pagamento, int idForma, rtl::TDateTime hoje);

// The expense dialog of a note's instalments: an expense type is required;
// a payment form and a payment date only together. Empty when it may close.
std::string ValidarNFEDespesa(int codDespesa, const std::string& forma,
                              const std::optional<rtl::TDateTime>& pagamento);

// The list's status filter.
enum class TStatusDespesa { Todos, Abertos, Pagos };

}  // namespace finance
