#pragma once
// The support password dialog that guards the profile editor.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace core {

class InstallationSettings;

class TFormSenha : public QDialog {
  Q_OBJECT
public:
  explicit TFormSenha(const InstallationSettings& settings, QWidget* parent = nullptr);

  QLineEdit* EditSenha;
  QPushButton* btnOK;
  QPushButton* btnCancelar;

  void EditSenhaReturnPressed();
  void btnOKClick();

private:
  const InstallationSettings& settings_;
};

}  // namespace core
