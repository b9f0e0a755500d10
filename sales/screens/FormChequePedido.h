#pragma once
// "Dados do Cheque": bank, branch, account and number of a cheque, its due
// date and the name printed on it. "Confirmar" closes with OK without
// checking anything (empty fields are stored empty); "X" and Esc close
// without OK.

#include "core/screens/base/FormPadrao.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sales {

class TFormChequePedido : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormChequePedido(core::Tdm& dm, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QLineEdit *EditBanco, *EditAgencia, *EditConta, *EditCheque, *EditNome;
  QDateEdit* EditData;
  QPushButton* btnConfirmar;

  void FormShow() override;
};

}  // namespace sales
