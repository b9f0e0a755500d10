#pragma once
// The expense data module: the expense types, the payables, the shares of
// an expense type per cost centre and the cost centres as audited direct
// tables, the entry's insert and update, the settlement list and the
// settlement itself, and the lookups of the expense screens.

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/ComandoFixo.h"
#include "finance/expenses/Despesas.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace core {
class Tdm;
}
namespace registrations {
class TDetailLink;
}

namespace finance {

// The expense type's description, type and group.
struct TTipoDespesa {
  std::string Descricao, Tipo, Grupo;
};

class Tdmdespesas {
public:
  explicit Tdmdespesas(core::Tdm& dm);
  ~Tdmdespesas();
  Tdmdespesas(const Tdmdespesas&) = delete;
  Tdmdespesas& operator=(const Tdmdespesas&) = delete;

  core::Tdm& Dm() const { return dm_; }

  // Opens DESPESAS_MOVIMENTO (on the rows written through it this run) and
  // DESPESAS_RATEIO; DESPESAS and CentroCusto open where they are used.
  void DataModuleCreate();

  // DESPESAS_RATEIO is the detail of the settlement list: it shows the
  // shares of the list's current payable (COD_DESPESA = its key), none while
  // the list is closed or empty, and a new share takes that key.
  db::TTable DESPESAS, DESPESAS_MOVIMENTO, DESPESAS_RATEIO, CentroCusto;
  // One payable written by the entry screen; the update is keyed by ID.
  core::TComandoFixo sqlDespesasMovI, sqlDespesasMovE;
  // The settlement list: the open payables of a supplier and period.
  db::TQuery sqlDespesasMov;

  // Writes the entry: an insert (with the cashier opening and the order-desk
  // flag of the caller) or the update of d.Codigo. The key of the row.
  int Gravar(const TLancamentoDespesa& d, bool inclusao, int idCaixa, const std::string& flagPedido);

  // Lists the open payables; a zero `de` leaves out the period, a zero
  // supplier every supplier.
  void AbrirBaixa(rtl::TDateTime de, rtl::TDateTime ate, int fornecedor);
  // Settles the chosen payables in one transaction: payment date and form.
  // A payable another station settled meanwhile is left as it is. The number
  // of payables settled.
  int Baixar(const std::set<int>& codigos, rtl::TDateTime pagamento, int forma);

  // The lookups of the code editors; nothing when the code is not there.
  std::optional<TTipoDespesa> TipoDespesa(int codigo);
  std::optional<std::string> NomeFornecedor(int id);
  std::optional<std::string> DescricaoConta(int id);
  std::optional<std::string> DescricaoForma(int id);
  std::optional<std::string> DescricaoContaContabil(const std::string& conta);

private:

  std::optional<std::string> Buscar(const std::string& sql, const rtl::Variant& chave);

  core::Tdm& dm_;
  std::unique_ptr<registrations::TDetailLink> vinculoRateio_;
};

// The one expense module of the program (created at start-up).
extern Tdmdespesas* dmdespesas;

}  // namespace finance
