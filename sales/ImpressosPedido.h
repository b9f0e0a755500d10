#pragma once
// The printed texts of an order that go to the receipt printer as lines:
// the kitchen ticket of a restaurant table.

#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace sales {

// A line of the table as the kitchen sees it.
struct TLinhaCozinha {
  int Item = 0;
  std::string Descricao;
  double Qtd = 0;
  std::string Vendedor;
  std::string MesaOrigem;  // the table it was moved from, empty when none
  bool Cancelado = false;
};

struct TCabecalhoCozinha {
  std::string Terminal;         // params.ini TERMINAL
  rtl::TDateTime DataHora;      // the workstation's date and time
  std::string TipoRestaurante;  // the company's TIPO_RESTAURANTE ("Mesa")
  std::string Mesa;
};

// "PEDIDO COZINHA", terminal, time and table, then one line per row (and
// the moved/cancelled notes), between two lines of 39 dashes.
std::vector<std::string> LinhasCozinha(const TCabecalhoCozinha& cabecalho,
                                       const std::vector<TLinhaCozinha>& linhas);

}  // namespace sales
