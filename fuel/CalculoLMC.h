#pragma once
// The figures of a fuel-book page, as plain functions over its rows: the row
// rules (tank numbers, labels, capacity warnings, nozzle sales), the tanks'
// book and physical closing stock, and the page head's totals. The data
// module and the generation call them; the tests check them against figures
// worked out by hand.
//
// Losses and gains are physical stock minus book stock: negative is a loss.

#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace fuel {

struct TAberturaLMC {
  std::string NRTANQUE, NOME, AVISO;
  double QTD = 0;
};

struct TFechamentoLMC {
  std::string NRTANQUE, NOME, AVISO;
  double QTD = 0;     // measured
  double PERDAS = 0;  // QTD - QTD_E
  double QTD_E = 0;   // book
};

struct TCompraLMC {
  std::string NOTA, NRTANQUE;
  rtl::TDateTime DATA;
  double VOLUME = 0;
};

struct TVendaLMC {
  std::string NRTANQUE, NRBICO;
  int CODIGO = 0;
  double FECHAMENTO = 0, ABERTURA = 0, AFERICOES = 0, VENDABICO = 0, PRECO = 0;
};

// The head's figures of one page.
struct TTotaisLMC {
  double ESTOQUEABERTURA = 0, TOTALRECEBIDO = 0, VOLUMEDISPONIVEL = 0, VENDASNODIA = 0, ESTOQUEESCRITURAL = 0,
         ESTOQUEFECHAMENTO = 0, PERDASGANHOS = 0, VENDASVALOR = 0, VALORACUMULADO = 0, LITROSACUMULADO = 0;
};

struct TPaginaLMC {
  int CODIGO_LMC = 0;
  int PRODUTO = 0;
  rtl::TDateTime DATA;
  int FOLHA = 0;
  std::string PRODUTOTUDO;
  TTotaisLMC Totais;
  std::vector<TAberturaLMC> Aberturas;
  std::vector<TFechamentoLMC> Fechamentos;
  std::vector<TCompraLMC> Compras;
  std::vector<TVendaLMC> Vendas;
};

// "7" and "007" give "007"; text that is no number gives "000", which the
// row rules refuse.
std::string NumeroTanque(const std::string& digitado);
// "TQ. " and the number as typed.
std::string NomeTanque(const std::string& digitado);
// The warning of a quantity above the tank's capacity, empty when it fits;
// both are compared rounded to three decimals. `rotulo` is "ABERTURA" or
// "FECHAMENTO".
std::string AvisoCapacidade(const std::string& rotulo, const std::string& tanque, double qtd, double capacidade);

// Litres a nozzle sold: closing - opening - calibrations.
double VendaBico(const TVendaLMC& venda);
// Raises the refusal of a nozzle row whose sales would be negative.
void ValidarVendaBico(const TVendaLMC& venda);

// The product's text of a page head: "12-GASOLINA COMUM".
std::string ProdutoTudo(int produto, const std::string& descricao);

// Recomputes the book and physical closing stock of every tank that has
// nozzle rows and a closing row, keeping the loss or gain recorded on it:
// book = opening + received - sold (sales only when positive), physical =
// book + the stored loss or gain. Tanks without nozzle rows keep their rows.
// A tank with nozzle rows and no opening row counts an opening of 0.
void CalcularTanques(TPaginaLMC& pagina);

// The head's totals from the rows: opening, received, available, sold,
// book stock, closing, losses and gains and the day's value (the nozzles'
// litres times their price, or the litres times `precoProduto` when that
// gives nothing). The month-to-date figures add the earlier pages' value and
// litres of the month (`valorAnterior`, `litrosAnterior`).
void CalcularTotais(TPaginaLMC& pagina, double precoProduto, double valorAnterior, double litrosAnterior);

// Loss or gain as a percentage of the book stock, with the sign of the loss
// or gain; `acima` tells when it passes the 0.6 % limit either way.
struct TPercentualPerdas {
  double Percentual = 0;
  bool Acima = false;
};
TPercentualPerdas PercentualPerdas(double perdasGanhos, double estoqueEscritural);

}  // namespace fuel
