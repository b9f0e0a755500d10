#pragma once
// "Relatório de Compras Simples": the company's inbound notes of a period,
// one line per note, optionally of one supplier.

#include "reports/screens/RelatorioGerencial.h"

class QLineEdit;

namespace reports {

class TFrmRelComprasSimples : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelComprasSimples(core::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit *EditFornecedor, *EditNomeFornecedor;
  QPushButton *btnFornecedor, *btnLimpaFornecedor;

  void PesquisaFornecedor();
  void ImprimirRelatorio() override;
};

}  // namespace reports
