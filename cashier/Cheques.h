#pragma once
// The register of cheques received: the list condition of a filter, the
// movement-date rule, and the deposit and return of the marked cheques.
//
// Each cheque is processed in a unit of its own, taken only while it is
// still marked and not yet processed: of two stations processing the same
// marks, each cheque is processed once. A return books reversing entries
// against the deposit's cash-book rows, so the history stays.

#include <optional>
#include <string>
#include <vector>

#include "platform/db/Params.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}

namespace cashier {

struct TFiltroCheques {
  std::string Situacao = "TODOS";  // "TODOS", "EM ABERTO", "COMPENSADO", "DEVOLVIDO"
  std::optional<rtl::TDateTime> Data1, Data2;  // the period counts from a first date
  int Cliente = 0;                              // 0: every customer
};

// The list's condition ("ID IS NOT NULL" and the filter's parts), with its
// values added to `params`.
std::string CondicaoCheques(const TFiltroCheques& filtro, db::TParams& params);

// The refusal of a movement date ("" when it may be used): it must be set,
// not after `hoje` (the workstation's date) and at most 30 days before it.
std::string RecusaDataMovimento(const std::optional<rtl::TDateTime>& data, rtl::TDateTime hoje);

// Deposits the marked open cheques among `ids` into account `conta`: an
// entry in it and an exit from account 1 each. Returns how many were deposited.
int DepositarCheques(core::Tdm& dm, const std::vector<int>& ids, rtl::TDateTime data, int conta);

// Returns the marked cheques among `ids` not yet returned: a receivable for
// the cheque's customer and reversing entries for its deposit. Raises
// (std::runtime_error, nothing written) when a marked cheque has no customer.
// Returns how many were returned.
int DevolverCheques(core::Tdm& dm, const std::vector<int>& ids, rtl::TDateTime data);

}  // namespace cashier
