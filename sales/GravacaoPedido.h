#pragma once
// Saving an order: the head and its rows as one unit of work, a new order
// numbered from its type's sequence inside that unit, so that a failure
// leaves neither a head, nor a row, nor a number behind. Saving moves no
// stock.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/rtl/DateTime.h"

namespace db {
class TDataSet;
}

namespace sales {

class Tdmpedido;

// A save refused before anything was written; the message is for the user
// ("Aviso"), and the screen stays as it is.
class ERecusaPedido : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The header of the item entry as the save writes it.
struct TCabecalhoPedido {
  std::string TipoPedido;         // "O", "D", "P", "R"
  std::string Operacao = "I";     // "I" new order, "A" alteration of order ID
  std::int64_t ID = 0;
  std::string Mesa;               // table label (type "R")
  std::int64_t Cliente = 0;       // 0: no registered customer
  std::int64_t Vendedor = 0;
  std::string Obs, Km;
  std::string Placa, Renavan, Ano, Marca, Modelo;
  std::string Equipamento, SerieEquipamento, AnoEquipamento;
  rtl::TDateTime Validade;        // validity date (budgets)
};

// Writes the order: a new head (the number drawn from the type's sequence)
// or the altered head, the rows of `itens` marked "I" (inserted) and, for an
// alteration, those marked "A" (updated); "X" rows are not written. Returns
// the order's number. Raises ERecusaPedido for an empty list, a missing
// cashier opening (CAIXATURNOPV) or an order already closed at the cashier;
// any other failure undoes the whole unit and reaches the caller.
std::int64_t GravarPedido(Tdmpedido& pedido, const TCabecalhoPedido& cabecalho, db::TDataSet& itens);

// Inserts every row of `itens`, numbered as they stand, into the existing
// order `id` of `tipoPedido`, leaving its head as it is; inside the
// caller's unit of work when one is open.
void AcrescentarItens(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido, db::TDataSet& itens);

}  // namespace sales
