#pragma once
// "Relatório de Sobras / Faltas": the cash shortages and overages booked at
// the cashier closings of a period, per seller, with each seller's result.
// The cashier openings list shows it from its "Relatório de Faltas" button.

#include "reports/screens/RelatorioGerencial.h"

namespace reports {

class TFrmRelSobraFalta : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelSobraFalta(core::Tdm& dm, QWidget* parent = nullptr);
  void ImprimirRelatorio() override;
};

}  // namespace reports
