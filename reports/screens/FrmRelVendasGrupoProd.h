#pragma once
// "Relatório de rangking de vendas por grupo": quantities and values sold
// on coupons and orders per product within group and sub-group, per group
// and sub-group, or per day, optionally of one cashier opening.

#include "reports/screens/RelatorioGerencial.h"

class QComboBox;
class QLineEdit;

namespace reports {

class TFrmRelVendasGrupoProd : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelVendasGrupoProd(core::Tdm& dm, QWidget* parent = nullptr);

  QComboBox* cbxGrupoGeral;  // keeps the group's ID as item data
  QComboBox* cbxGrupo;       // keeps the sub-group's CODIGO
  QLineEdit* EditCaixa;
  QComboBox* opRel;     // "Detalhado", "Simples", "Por Dia"
  QComboBox* cbxOrdem;  // "Mais Vendido", "Código", "Descrição"

  void FormShow() override;
  void ImprimirRelatorio() override;
};

}  // namespace reports
