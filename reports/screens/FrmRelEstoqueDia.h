#pragma once
// "Relatório de Estoque Por Dia": the stock of one day, fuels from the fuel
// book and other products from the daily stock snapshot, valued at sale
// price or cost.

#include "reports/screens/RelatorioGerencial.h"

class QCheckBox;
class QComboBox;

namespace reports {

class TfrmRelEstoqueDia : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TfrmRelEstoqueDia(core::Tdm& dm, QWidget* parent = nullptr);

  QDateEdit* Dia;          // "Data"
  QComboBox* cbxOrdem;     // "Venda", "Custo"
  QCheckBox* chkZeraEstoque;

  void FormShow() override;
  void ImprimirRelatorio() override;
};

}  // namespace reports
