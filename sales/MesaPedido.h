#pragma once
// Restaurant tables: the data of a table's bill and the transfer of lines
// from one table to another.

#include <cstdint>
#include <string>

#include "sales/ImpressosPedido.h"

namespace db {
class TClientDataSet;
}

namespace sales {

class Tdmpedido;

// The bill of table order `id` (0: a table that is not open, no lines):
// its head and its lines, also copied into the module's cdsItem.
TContaMesa CarregarMesa(Tdmpedido& pedido, std::int64_t id);

// Opens `itens` empty with the columns of cdsItem and the tick SELECIONAR.
void CriarItensTransf(Tdmpedido& pedido, db::TClientDataSet& itens);
// The live lines of table order `id`, unticked, in ITEM order.
void CarregarItensMesa(Tdmpedido& pedido, std::int64_t id, db::TClientDataSet& itens);

// Moves the ticked lines of `itens` (loaded from the table `origem`) to the
// table `destino`, opening it when it is not open, and closes the origin as
// cancelled when every line moved: one unit of work. Raises ERecusaPedido,
// writing nothing, for the same table on both sides or no line ticked.
void TransferirItensMesa(Tdmpedido& pedido, const std::string& origem, const std::string& destino,
                         db::TClientDataSet& itens);

}  // namespace sales
