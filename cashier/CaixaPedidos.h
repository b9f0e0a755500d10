#pragma once
// The closing figures of the order desk's cashier for a period, and
// optionally one cashier opening: the tenders of the paid orders and of the
// front end's coupons, the customer receipts and their tenders, the expense
// payments and the discounts; and the 40-column closing text.
//
// Every tender whose description begins with "DIN" is cash, in every
// section; the opening's filter applies to every figure.

#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace db {
class TConnection;
class TQuery;
}

namespace cashier {

struct TTotalForma {
  std::string Descricao;
  double Total = 0;
};

struct TDespesaCaixa {
  std::string Forma, Referencia;
  double Valor = 0;
};

struct TFechamentoPedidos {
  rtl::TDateTime Inicio, Fim;
  std::optional<int> Caixa;
  std::string Operador;
  rtl::TDateTime Impressao;
  std::vector<TTotalForma> Formas;         // sales tenders
  std::vector<TTotalForma> Recebimentos;   // receipt tenders
  std::vector<TDespesaCaixa> Despesas;     // expenses paid at the desk
  double CaixaDespesa = 0, CaixaSangria = 0, CaixaOutras = 0;  // cash exits ("5. CAIXA A VISTA")
  double Despesa = 0, Sangria = 0, Outras = 0;                 // "4. SAIDAS"
  double Descontos = 0;
};

class TCaixaPedidos {
public:
  explicit TCaixaPedidos(db::TConnection& conexao) : conexao_(conexao) {}

  // The listing statement of the detailed report (one row per order or
  // coupon and tender), with its parameters set on `consulta`.
  void AbrirListagem(db::TQuery& consulta, const std::string& tipoPedido, rtl::TDateTime inicio, rtl::TDateTime fim,
                     std::optional<int> caixa);
  // Every figure of the period.
  TFechamentoPedidos Calcular(rtl::TDateTime inicio, rtl::TDateTime fim, std::optional<int> caixa);

private:
  db::TConnection& conexao_;
};

// The closing text, line by line, for the receipt printer.
std::vector<std::string> ImprimirFechamentoCaixa(const TFechamentoPedidos& f);

}  // namespace cashier
