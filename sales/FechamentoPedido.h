#pragma once
// Paying an order and undoing it. The finish of a closing writes the
// tenders, their cheque data and card slips, the receivables of a credit
// sale and the paid mark as one unit of work, and first claims the order in
// that unit, so that of two stations closing the same order one wins and
// the other is told. The same unit takes the quantities of the order's live
// lines out of stock. Cancelling and reopening reverse those writes in one
// unit too, the stock included (what a return already gave back stays).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"

namespace db {
class TDataSet;
}

namespace sales {

class Tdmpedido;

// The order is already paid, cancelled or gone; nothing was written.
class EPedidoFechado : public std::runtime_error {
public:
  EPedidoFechado() : std::runtime_error("Pedido já foi Fechado!") {}
};

// A reversal refused before anything changed; the message is for the user.
class ERecusaEstorno : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The VALE text of the receivables of an order ("PED.15" for pre-sale 15).
std::string ValeDoPedido(const std::string& tipoPedido, std::int64_t id);

// What a credit-note tender takes from one note.
struct TUsoCredito {
  std::int64_t Nota = 0;
  rtl::Currency Valor;
};

// The use of the selected notes (in their order) for `valor`: each note
// gives its balance until the amount is covered.
std::vector<TUsoCredito> UsarCreditos(const std::vector<std::pair<std::int64_t, rtl::Currency>>& saldos,
                                      rtl::Currency valor);

// Writes the closing of the order from the tender list (cdsForma rows:
// DESCRICAO "DINHEIRO", "CARTAO", "CHEQUE", "VALE" or "NOTA CREDITO"; a
// VALE line's DATA_CHEQUE is its due date), consumes the credit notes of
// its credit-note tenders and takes the live lines' quantities out of the
// products' (and variants') stock. Raises EPedidoFechado when the order is
// no longer open, ERecusaEstorno when a note no longer has the balance; any
// failure undoes the whole unit (notes unused, stock as it was) and
// reaches the caller.
void BaixarPedido(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido, db::TDataSet& formas,
                  const std::vector<TUsoCredito>& creditos = {});

// Cancels the order with its items; a paid order's tenders, cheque data,
// card slips and receivables are removed, its credit notes get back what
// it used, an order paid here (no coupon) gives its quantities back to
// stock, and a coupon that settled it is cancelled with its lines. Raises
// ERecusaEstorno when a receivable of the order was already (partly)
// received.
void CancelarPedido(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido);

// Opens a closed order again: its tenders and what they wrote are removed,
// an order paid here gives its quantities back to stock (its next closing
// takes them again), and COO, SERIAL and DATA_PAG are cleared. Raises
// ERecusaEstorno as above.
void ReabrirPedido(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido);

}  // namespace sales
