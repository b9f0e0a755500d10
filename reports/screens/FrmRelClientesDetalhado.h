#pragma once
// "Relatório de Recebimentos de Correntistas Detalhado": per charge customer
// each open or paid receivable with the sale behind it and, for one chosen
// customer, the quantities per product.

#include "reports/screens/FrmRelClientesSimples.h"

namespace reports {

class TFrmRelClientesDetalhado : public TFrmRelClientesSimples {
  Q_OBJECT
public:
  explicit TFrmRelClientesDetalhado(core::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit* EditPlaca;
  db::TQuery sqlProdutos;  // the quantities per product of the chosen customer

  void ImprimirRelatorio() override;
  // The typed plate without its separators.
  std::string Placa() const;

private:
  void AbrirProdutos(bool abertos, bool pagos);
};

}  // namespace reports
