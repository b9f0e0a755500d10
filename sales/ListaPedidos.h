#pragma once
// The order desk's list: the orders of one type launched (or closed) in a
// date range, narrowed by the search field and the open / closed /
// cancelled choice, each with the total of its live items and its seller's
// name. The typed text enters the statement only as a parameter; a number
// field is read as a number first.

#include <string>

#include "platform/rtl/DateTime.h"

namespace db {
class TQuery;
}

namespace sales {

// The entries of "Pesquisar por:", in the desk's order.
enum class TBuscaPedido { Pedido, Cliente, CpfCnpj, Nome, Placa, Mesa };

struct TFiltroPedidos {
  std::string TipoPedido;
  rtl::TDateTime Inicio;  // the calendar's day (from 00:00:00)
  rtl::TDateTime Fim;     // today (up to 23:59:59)
  bool PorFechamento = false;  // DATA_PAG instead of DATA_CADASTRO
  TBuscaPedido Busca = TBuscaPedido::Nome;
  std::string Texto;
  bool Cancelados = false;  // cancelled orders only, open or closed
  bool Fechados = false;    // closed orders instead of the open ones
};

// Sets the list's statement and parameters and opens it. Raises
// std::invalid_argument with the user's message when a number field holds
// something else; the query is left as it was.
void AbrirListaPedidos(db::TQuery& sqlPedido, const TFiltroPedidos& filtro);

}  // namespace sales
