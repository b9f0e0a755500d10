#pragma once
// "Escolha o Inventário": the company's inventories, open or closed, of a
// period and a title start; the chosen row's ID is the caller's choice.

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class QLabel;

namespace core {
class TGridDados;
}

namespace purchasing {

class TFormEscolheInventario : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormEscolheInventario(core::Tdm& dm, QWidget* parent = nullptr);

  db::TQuery sqlInventarios;
  QLabel* LabelTitulo;
  QDateEdit *D1, *D2;
  QLineEdit* EditTitulo;
  QToolButton* SpeedButton2;
  core::TGridDados* cxGrid1;
  QPushButton *btnExportar, *btnFechar;

  void FormShow() override;
  void CarregarInventarios();
  // "Imprimir".
  void btnExportarClick();
  // The chosen inventory (after Accepted).
  long long Escolhido() const;
};

}  // namespace purchasing
