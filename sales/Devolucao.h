#pragma once
// Returns and exchanges: the lines of a sale (a paid order or an NFC-e of
// the front end) that can still be taken back are loaded into the order
// module's list `Item`; the save grants one credit note for the value
// returned, puts the goods back into stock and records the return on the
// sold lines, as one unit.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/rtl/Currency.h"

namespace core {
class Tdm;
}
namespace db {
class TDataSet;
}

namespace sales {

class Tdmpedido;

// A search or save refused with a message for the user; nothing was written.
class ERecusaDevolucao : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Loads the returnable lines of the paid (or couponed) order `id` of
// `tipoPedido`; each row proposes what is still returnable. Returns the
// number of live lines the sale has (0: the order was not found, and the
// list stays as it was; a sale whose lines were all returned gives no row
// and a count above 0).
int CarregarVendaPedido(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido);
// The same for the NFC-e `numero` of series `serie` (its coupon lines).
int CarregarVendaNFCe(Tdmpedido& pedido, std::int64_t numero, std::int64_t serie);

// The value of the rows of `Item` (sum of TOTAL).
rtl::Currency TotalDevolvido(db::TDataSet& item);

// Saves the return of the rows of `Item` with QTD above 0 as one unit: the
// credit note (`cliente` 0: a note without customer) of `valor`, the stock
// back and the return columns of the sold lines; sets ID on every row.
// A line that another return took meanwhile beyond what was sold refuses
// the whole save (ERecusaDevolucao). Returns the new note's number.
std::int64_t GravarDevolucao(Tdmpedido& pedido, std::int64_t cliente, rtl::Currency valor);

}  // namespace sales
