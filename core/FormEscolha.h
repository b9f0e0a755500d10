#pragma once
// "Informar o turno": the date, the shift's name and the attendants of a new
// worksheet shift. Shown on the workstation's date with the shift of its
// time; "Gravar" accepts.

#include <string>

#include "core/FormPadrao.h"
#include "platform/rtl/DateTime.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

// "MANHÃ" until 11:59:59, "TARDE" until 17:59:59, "NOITE" after.
std::string TurnoDoHorario(rtl::TDateTime momento);

class TFormEscolha : public TFormPadrao {
  Q_OBJECT
public:
  explicit TFormEscolha(Tdm& dm, QWidget* parent = nullptr);

  QDateEdit* Data;
  QComboBox* cbxTurno;
  QLineEdit* EditFrentistas;
  QPushButton* btnGravar;
  QPushButton* btnFechar;
  QLabel* LabelTitulo;

  void FormShow() override;

  rtl::TDateTime DataEscolhida() const;
  std::string Turno() const;
  std::string Frentistas() const;
};

}  // namespace core
