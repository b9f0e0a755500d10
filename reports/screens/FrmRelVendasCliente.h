#pragma once
// "Relatório de Vendas por Cliente": every item sold on coupons and orders
// to identified customers in a period, per customer and sale.

#include "reports/screens/RelatorioGerencial.h"

class QLineEdit;

namespace reports {

class TFrmRelVendasCliente : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelVendasCliente(core::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit *EditCliente, *EditNomeCliente;
  QPushButton *btnCliente, *btnLimpaCliente;

  void PesquisaCliente();
  void ImprimirRelatorio() override;
};

}  // namespace reports
