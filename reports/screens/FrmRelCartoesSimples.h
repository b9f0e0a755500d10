#pragma once
// "Relatório de Cartões de Créditos Simples": per acquirer network and card
// brand the count of card payments, their value, fees and net receivable.

#include "reports/screens/FrmRelCartoes.h"

namespace reports {

class TFrmRelCartoesSimples : public TFrmRelCartoes {
  Q_OBJECT
public:
  explicit TFrmRelCartoesSimples(core::Tdm& dm, QWidget* parent = nullptr);
  void ImprimirRelatorio() override;
};

}  // namespace reports
