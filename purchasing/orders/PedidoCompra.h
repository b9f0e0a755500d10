#pragma once
// Purchase orders (QX_COMPRA, QX_COMPRA_ITEM, type "C"): the list, the price
// a new item is proposed at, the quantity an amount of money buys, and the
// save of the order module's item list (cdsItem) as one unit of work. A
// purchase order moves no stock and writes no note or instalment.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace db {
class TCustomConnection;
class TQuery;
}
namespace sales {
class Tdmpedido;
}

namespace purchasing {

inline constexpr const char* kTipoCompra = "C";

// The purchase orders with their live items' TOTAL: the one numbered
// `numero` when given (the dates ignored), else those registered between
// the two days (the whole last day included).
void CarregarCompras(db::TQuery& lista, std::optional<std::int64_t> numero, rtl::TDateTime inicio,
                     rtl::TDateTime fim);
// The items of one order.
void CarregarItensCompra(db::TQuery& itens, std::int64_t id);

// The unit value and supplier of the product's most recent inbound note item
// (newest emission first, then the newest note); nullopt when it was never
// received on one.
struct TUltimaCompra {
  double Valor = 0;
  std::int64_t Fornecedor = 0;
};
std::optional<TUltimaCompra> UltimaCompra(db::TCustomConnection& conexao, std::int64_t produto);

// The quantity (three decimals) that an amount buys at `preco`: the largest
// whose value does not pass the amount.
double QuantidadeDoValor(double valor, double preco);

// Loads order `id` for an alteration: its live items into cdsItem (emptied
// first) and its note; nullopt when there is no such purchase order.
std::optional<std::string> CarregarCompra(core::Tdm& dm, sales::Tdmpedido& pedido, std::int64_t id);

// Saves cdsItem: `id` 0 draws a new number of "COMPRAS" and inserts the
// head; otherwise the head `id` is updated and its items replaced. The
// number, head and items are stored together or not at all (the number is
// given back); a failure reaches the caller. Returns the order's number.
std::int64_t GravarCompra(core::Tdm& dm, sales::Tdmpedido& pedido, std::int64_t id, const std::string& obs);

}  // namespace purchasing
