#pragma once
// "Digitação de Inventário": the counted quantities of the open inventory
// typed by code or in the grid, filtered by group, subgroup and description;
// "Gravar" adjusts the stock by the differences and closes the inventory.

#include <string>

#include "core/screens/base/FormPadrao.h"
#include "purchasing/stock/ContagemInventario.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace core {
class TGridDados;
}

namespace purchasing {

class TFormDigitaInventario : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormDigitaInventario(core::Tdm& dm, QWidget* parent = nullptr);

  // The inventory to count; set by the caller before showing.
  std::string vIDInventario;

  TContagemInventario Contagem;
  QLabel *LabelTitulo, *LabelNumero, *LabelData, *LabelTituloInventario, *LabelGrupo, *LabelSubGrupo;
  QLineEdit *EditCodigo, *eDITprODUTO, *EditIDGrupo, *EditIDSubGrupo;
  QDoubleSpinBox* EditEstoque;
  QToolButton *SpeedButton2, *SpeedButton3;
  core::TGridDados* GridProdutos;
  QPushButton *btnExportar, *btnFechar;

  void FormShow() override;
  // Enter does not move between fields and Esc does not close.
  void FormKeyPress(QChar&) override {}

  void EditCodigoKeyPress();
  void eDITprODUTOKeyPress();
  void EditEstoqueKeyPress();
  void EditIDGrupoExit();
  void EditIDSubGrupoExit();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void FiltrarItens();
  // "Gravar".
  void btnExportarClick();

private:
  void MostrarCabecalho();
};

}  // namespace purchasing
