#pragma once
// "Relatório de Despesas": the company's payables with their cost-centre
// apportionment by expense type, optionally with the cashier-opening
// expenses.

#include "reports/screens/RelatorioGerencial.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ui {
class TMaskedDateEdit;
}

namespace reports {

class TFrmRelDespesas : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelDespesas(core::Tdm& dm, QWidget* parent = nullptr);

  QComboBox* editTIpo;  // "", "FIXA", "VARIÁVEL", "NÃO FISCAL"
  QLineEdit* editDespesa;
  QLabel* lblDespesa;
  QComboBox* cbxCC;  // keeps the cost centre's CODIGO
  QLineEdit* EditFornecedor;
  QLabel* lblFornecedor;
  QComboBox* cbxSituacao;  // "TODOS", "EM ABERTO", "PAGOS"
  QComboBox* cbxGrupo;     // "", "DESPESAS", "MERCADORIAS"
  QCheckBox* chkDespesaPDV;
  // "Período de" and "Até": the period applies only with both dates filled.
  ui::TMaskedDateEdit* DataInicial;
  ui::TMaskedDateEdit* DataFinal;

  void FormShow() override;
  void ImprimirRelatorio() override;

private:
  void DespesaSaiu();
  void FornecedorSaiu();
};

}  // namespace reports
