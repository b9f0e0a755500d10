#pragma once
// "Cadastro de Cheques": the fields of the cheque row being appended; "Salvar"
// posts it, "Cancelar" and "X" discard it.

#include <vector>

#include "core/screens/base/FormPadrao.h"

class QLineEdit;
class QPushButton;

namespace db {
class TDataSet;
}

namespace cashier {

class TFormChequeCad : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormChequeCad(core::Tdm& dm, db::TDataSet& cheques, QWidget* parent = nullptr);

  QLineEdit *EditCPF, *EditContato, *EditResponsavel, *EditFone, *EditBanco, *EditAgencia, *EditConta,
      *EditCheque, *EditData, *EditValor;
  QPushButton *btnSalvar, *btnCancelar;

  // False (with the reason shown) when the row was refused; it stays pending.
  bool btnSalvarClick();
  void reject() override;

private:
  db::TDataSet& cheques_;
};

}  // namespace cashier
