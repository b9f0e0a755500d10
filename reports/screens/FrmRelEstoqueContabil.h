#pragma once
// "Relatório de Estoque Contábil": the book movement of the store stock of
// each shop product over a period (opening snapshot, purchases, transfers
// out of and into the store, sales, final stock) with the sales at average
// cost and price, margin and profit; per product, or summed per group and
// sub-group. Sales come from coupons and orders, or from the shift
// worksheet ("PLANILHA").

#include "reports/screens/RelatorioGerencial.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace reports {

class TFrmRelEstoqueContabil : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelEstoqueContabil(core::Tdm& dm, QWidget* parent = nullptr);

  QComboBox* cbxGrupoGeral;  // keeps the group's ID as item data
  QComboBox* cbxGrupo;       // keeps the sub-group's CODIGO
  QLineEdit* eDITprODUTO;
  QComboBox* opRef;   // "CUPOM", "PLANILHA"
  QComboBox* OpTipo;  // "DETALHADO", "SIMPLES"
  QCheckBox* CheckImprimeTudo;

  void FormShow() override;
  // Opens the list: per product, or per group and sub-group when `simples`.
  void MontarLista(bool simples);
  void ImprimirRelatorio() override;

private:
  void CarregarGrupos();
};

}  // namespace reports
