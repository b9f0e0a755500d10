#pragma once
// The printed texts of an order that go to the receipt printer as lines:
// the kitchen ticket and the bill of a restaurant table, and the closing
// receipt.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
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

struct TCabecalhoRecibo {
  std::string Empresa, Fone;   // the company's RAZAOSOCIAL and FONE1
  rtl::TDateTime DataHora;     // the server's date and time
  std::string Caixa;           // the user's name
  std::int64_t Pedido = 0;
  std::string Cliente;         // the order's NOME
};

struct TItemRecibo {
  std::int64_t Produto = 0;
  std::string Descricao, DescricaoAdic, Referencia;
  double Qtd = 0;
  rtl::Currency Valor, Desconto, DescontoRat, Total;
  bool Cancelado = false;
};

struct TFormaRecibo {
  std::string Descricao;
  rtl::Currency Valor;
};

// The closing receipt: header, the live items (each amount line is 43
// characters wide), the subtotal, discount and total, and the tenders.
std::vector<std::string> LinhasRecibo(const TCabecalhoRecibo& cabecalho, const std::vector<TItemRecibo>& itens,
                                      const std::vector<TFormaRecibo>& formas);

// A line of a table's bill.
struct TLinhaConta {
  int Item = 0;
  std::string Descricao;
  double Qtd = 0;
  rtl::Currency Valor, Total;
  bool Cancelado = false;
};

struct TContaMesa {
  std::string TipoRestaurante;  // the company's TIPO_RESTAURANTE ("Mesa")
  std::string Mesa;
  rtl::TDateTime Abertura;      // DATA_ABERTURA of the table order
  rtl::TDateTime Agora;         // the workstation's time
  double Pessoas = 0;           // the split; 1 or less: none
  std::vector<TLinhaConta> Linhas;
};

// How long the table has been open, as hours:minutes:seconds; the hours
// count on past a day ("26:30:00"), and a clock behind the opening gives 0.
std::string DuracaoMesa(rtl::TDateTime abertura, rtl::TDateTime agora);

// "CONFERENCIA": the opening, the stay, the lines (cancelled ones marked and
// left out of the sum), the subtotal, the 10 % service charge, the total and,
// for more than one person, each one's share.
std::vector<std::string> LinhasConferenciaMesa(const TContaMesa& conta);

}  // namespace sales
