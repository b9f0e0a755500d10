#pragma once
// "Consulta Vendas": a product's sales of a period on counter orders and
// coupons, and the rewrite of the unit cost stored on them and on the
// fuellings of its nozzles.

#include <functional>
#include <optional>

#include "cashier/screens/FormHistoricoProduto.h"

namespace cashier {

class TFormConsultaVendasProduto : public TFormHistoricoProduto {
  Q_OBJECT
public:
  explicit TFormConsultaVendasProduto(core::Tdm& dm, QWidget* parent = nullptr);

  QPushButton* btnAlterarCusto;

  // Asks the new cost ("Informe o valor do custo."); nullopt when cancelled.
  std::function<std::optional<QString>()> PerguntarCusto;

  void btnPesquisaProdutoClick();  // "F2"
  bool CodProdExit();              // false when the code names no product
  void AdvGlowButton1Click();      // "Alterar Preço Custo"

private:
  void Abrir(const TPeriodoProduto& periodo) override;
};

}  // namespace cashier
