#pragma once
// "Relatório de rangking de vendas por grupo": quantities and values sold
// on coupons and orders per product within group and sub-group, per group
// and sub-group, or per day, optionally of one cashier opening.

#include "reports/screens/RelatorioGerencial.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace reports {

class TFrmRelVendasGrupoProd : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelVendasGrupoProd(core::Tdm& dm, QWidget* parent = nullptr);

  QComboBox* cbxGrupoGeral;  // keeps the group's ID as item data
  QComboBox* cbxGrupo;       // keeps the sub-group's CODIGO
  QLineEdit* EditCaixa;
  QPushButton* btnPesquisaCliente;  // "F2": the cashier-opening picker
  QComboBox* opRel;     // "Detalhado", "Simples", "Por Dia"
  QComboBox* cbxOrdem;  // "Mais Vendido", "Código", "Descrição"

  // The percentage Ctrl+F5 sets: it reduces every coupon item's value in
  // the three layouts (orders stay); 0 when the screen opens.
  double FDesconto = 0;

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void ImprimirRelatorio() override;
  // "Informar Desconto": a text that is no number gives 0; cancelling keeps the percentage.
  void InformarDesconto();
};

}  // namespace reports
