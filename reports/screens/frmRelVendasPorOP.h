#pragma once
// "Relatório de Ranking de Vendas Por Operador": the coupon items of a period
// per operator (the user of each item's cashier opening), as a ranking by
// the number of items ("Simples") or per product ("Detalhado").

#include "reports/screens/RelatorioGerencial.h"

class QComboBox;

namespace reports {

class TfrmRelVendasPorOP : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TfrmRelVendasPorOP(core::Tdm& dm, QWidget* parent = nullptr);
  QComboBox* opRel;
  void ImprimirRelatorio() override;
};

}  // namespace reports
