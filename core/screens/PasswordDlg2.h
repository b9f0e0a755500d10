#pragma once
// "Senha": the password prompt of the shift worksheet, which empties the
// field before showing it and compares the typed text itself. Created once at
// start-up and reused.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace core {

class TPasswordDlg2 : public QDialog {
  Q_OBJECT
public:
  static constexpr int kTamanhoMaximo = 20;

  explicit TPasswordDlg2(QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QToolButton* btnFechar;  // "X"
  QLineEdit* Password;     // echoed as "*"
  QPushButton* OKBtn;      // "Ok"
  QPushButton* CancelBtn;  // "Fechar"

protected:
  void showEvent(QShowEvent* event) override;
};

// The one instance, created at start-up.
extern TPasswordDlg2* PasswordDlg2;

}  // namespace core
