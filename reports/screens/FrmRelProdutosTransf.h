#pragma once
// "Relatório de transferência de produtos": the stock transfers between
// buckets of a period, by origin and destination.

#include "reports/screens/RelatorioGerencial.h"

class QLineEdit;

namespace reports {

class TFrmRelProdutosTransf : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelProdutosTransf(core::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit *EditO, *EDitD;

  void ImprimirRelatorio() override;
};

}  // namespace reports
