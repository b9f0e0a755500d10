#pragma once
// The counting and closing of a physical inventory. The items of an open
// inventory are counted (each count stored at once, its difference to the
// snapshot of the counted bucket computed before the post); the closing
// adds every difference to the bucket's present value (so sales made since
// the start still count), logs each adjustment in produtos_transf and marks
// the inventory closed, all in one unit of work.

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/db/Query.h"

namespace core {
class Tdm;
}

namespace purchasing {

// The bucket an inventory counts, by its CAMPO: the item's snapshot column,
// the product's and the variant's columns adjusted, and the log's DESTINO.
struct TEstoqueContado {
  std::string ColunaItem, ColunaProduto, ColunaGrade, Destino;
};
// "estoque" (any case): the shop; "qtd_deposito": the warehouse; anything
// else (an inventory of every bucket) names no snapshot and cannot be counted.
std::optional<TEstoqueContado> EstoqueContado(const std::string& campo);

// A refusal the screen shows as it stands.
class ERecusaInventario : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TContagemInventario {
public:
  explicit TContagemInventario(core::Tdm& dm);

  // The head and the items of the inventory being counted.
  db::TQuery INVENTARIO, INVENTARIO_ITEM;

  // Opens the open inventory `id` of the current company with its items in
  // group, subgroup and description order.
  void Abrir(const std::string& id);
  const TEstoqueContado& Estoque() const { return estoque_; }

  // Shows only the items of the group, subgroup and description start given
  // (each when not empty); the rows already read are filtered.
  void Filtrar(const std::string& grupo, const std::string& subGrupo, const std::string& descricao);

  // The code typed for counting: the id of the active product whose EAN or
  // REFERENCIA it is, else the code as typed.
  std::string CodigoDoProduto(const std::string& codigo);
  // Makes the first shown item of the product current; false when none.
  bool LocalizarProduto(const std::string& idProduto);

  // Stores `quantidade` as the current item's count (replacing an earlier one).
  void GravarContagem(double quantidade);

  // The closing, as one unit of work; any failure undoes it all and reaches
  // the caller. Every counted item takes part, whatever the filter shows.
  void Fechar();

private:
  void CalcularSaldo(db::TDataSet& item);
  void AjustarItem(const rtl::TDateTime& hoje);

  core::Tdm& dm_;
  TEstoqueContado estoque_;
  long long id_ = 0;
};

}  // namespace purchasing
