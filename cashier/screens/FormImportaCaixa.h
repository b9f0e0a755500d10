#pragma once
// "Importação dos Caixas": the cashier openings, filtered by date and number.
// As a picker (FLeitura) it closes on the chosen opening, left current in
// the main data module's openings query (sqlCaixa); otherwise the selected
// openings are handed to Importar, which builds the worksheet shift.

#include <functional>
#include <vector>

#include "core/screens/base/FormPadrao.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;

namespace core {
class TGridDados;
}

namespace cashier {

class TFormImportaCaixa : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormImportaCaixa(core::Tdm& dm, QWidget* parent = nullptr);

  bool FLeitura = false;
  // Import mode: builds the shift from the openings (in selection order);
  // false when the user gave up on the way.
  std::function<bool(const std::vector<int>& caixas)> Importar;

  QCheckBox* chkDatas;  // the dates count only when ticked
  QDateEdit* DataInicial;
  QDateEdit* DataFinal;
  QLineEdit* EditNumeroInicial;
  QLineEdit* EditNumeroFinal;
  QPushButton* btnFiltrar;
  core::TGridDados* gCaixas;
  QPushButton* btnConfirmar;
  QPushButton* btnCancelar;
  QLabel* LabelTitulo;

  void FormShow() override;
  void FiltrarClick();
  void ConfirmarClick();
  // The ids of the selected rows, in selection order.
  std::vector<int> Selecionados() const;
  // The current row's opening id (the picker's result).
  int id() const;
};

// The picker in read mode: the chosen opening's id goes into `caixa`, which
// stays as it was when the user gives up.
void EscolherCaixa(core::Tdm& dm, QWidget* pai, QLineEdit& caixa);

}  // namespace cashier
