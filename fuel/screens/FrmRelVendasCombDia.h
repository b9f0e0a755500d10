#pragma once
// "Relatório de Vendas de Combustíveis por Dia": litres and value per fuel
// and day, of one fuel or of all.

#include <functional>
#include <optional>

#include "cashier/screens/PecasTela.h"
#include "core/screens/base/frmFiltroRelatorio.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace fuel {

class TFrmRelVendasCombDia : public core::TfrmFiltroRelatorio {
  Q_OBJECT
public:
  explicit TFrmRelVendasCombDia(core::Tdm& dm, QWidget* parent = nullptr);

  QDateEdit *Data1, *data2;
  QLineEdit *EditCodProduto, *EditProduto;
  QPushButton *imgPesquisa, *imgLimpar;
  // The fuel search ("Pesquisa Produto"); tests answer it.
  std::function<std::optional<cashier::TPessoaEscolhida>()> EscolherCombustivel;

  void imgPesquisaClick();
  void imgLimparClick();
  void ImprimirRelatorio() override;
};

}  // namespace fuel
