#pragma once
// "Relatório Geral de Vendas": the profit of a period: fuels (sale price
// against the average cost of the tank's product), shop products per group
// sold in the worksheet shifts, the period's expenses and the card fees of
// the payments received from card acquirers. The fuels' average cost is
// first taken from the period's inbound notes (AtualizarCustoMedio).

#include <string>
#include <vector>

#include "core/screens/base/frmFiltroRelatorio.h"
#include "platform/report/PreparedReport.h"
#include "platform/rtl/DateTime.h"

class QDateEdit;

namespace fuel {

struct TLucroCombustivel {
  std::string DESCRICAO;
  double PRECO_COMPRA = 0, PRECO_VENDA = 0, MEDIA_LUCRO = 0, LITROS = 0, LUCRO = 0;
};
struct TLucroProduto {
  std::string Grupo;
  int Produto = 0;
  std::string Descricao;
  double QTD = 0, VALOR_CUSTO = 0, VALOR_VENDA = 0, Lucro = 0, PrecoMedioCusto = 0, PrecoMedioVenda = 0;
};
struct TValorNomeado {
  std::string Nome;
  double Valor = 0;
};

struct TLucroPeriodo {
  bool Posto = false;  // the company's line of business is a fuel station
  std::vector<TLucroCombustivel> Combustiveis;
  std::vector<TLucroProduto> Produtos;
  std::vector<TValorNomeado> Despesas, Taxas;
  double TotalCombustiveis() const;
  double TotalProdutos() const;
  double TotalDespesas() const;
  double TotalTaxas() const;
};

// The average cost of each fuel of the company over the inbound notes issued
// in the period (gross value plus ICMS-ST over quantity), written to its
// product; fuels without notes keep theirs. The number of products written.
int AtualizarCustoMedio(core::Tdm& dm, rtl::TDateTime d1, rtl::TDateTime d2);
// The profit of the period, after bringing the fuels' average cost up to date.
TLucroPeriodo LerLucro(core::Tdm& dm, rtl::TDateTime d1, rtl::TDateTime d2);
report::TPreparedReport PrepararLucro(const TLucroPeriodo& lucro, rtl::TDateTime d1, rtl::TDateTime d2);

class TFrmRelVendasGeralPlanilha : public core::TfrmFiltroRelatorio {
  Q_OBJECT
public:
  explicit TFrmRelVendasGeralPlanilha(core::Tdm& dm, QWidget* parent = nullptr);

  QDateEdit *Data1, *data2;
  QPushButton* btnTaxaCartoes;

  void ImprimirRelatorio() override;
  void TaxaCartoesClick();
};

}  // namespace fuel
