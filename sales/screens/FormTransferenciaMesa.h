#pragma once
// "Transferência de mesa": lines of one restaurant table moved to another
// (opened when it is not open); a table left without lines is closed as
// cancelled.

#include "core/screens/base/FormPadrao.h"
#include "platform/db/ClientDataSet.h"

class QCheckBox;
class QLineEdit;
class QLabel;
class QPushButton;

namespace core {
class TGridDados;
}

namespace sales {

class Tdmpedido;

class TFormTransferenciaMesa : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormTransferenciaMesa(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QLineEdit *MesaO, *MesaD;
  QPushButton *btnNfe, *AdvGlowButton1, *AdvGlowButton2;
  QCheckBox* chkTodos;
  core::TGridDados* Grid;
  // The origin's lines with the tick SELECIONAR.
  db::TClientDataSet cdsItemTransf{"cdsItemTransf"};

  // "Filtrar": the origin table's lines.
  void btnNfeClick();
  void chkTodosClick();
  // "Confirmar transferência".
  void AdvGlowButton1Click();

private:
  bool Preenchida(QLineEdit* mesa, const char* mensagem);

  Tdmpedido& pedido_;
};

}  // namespace sales
