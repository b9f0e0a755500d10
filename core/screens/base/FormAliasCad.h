/*
 * Declares the dialog whose editors describe a new profile and whose grid selects one to delete;
 * both button handlers work directly on the data module's profile list.
 */
#pragma once
// The profile editor: adds and removes company profiles of alias.db.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace ui {
class TDataSetModel;
}

namespace core {

class Tdm;

class TFormAliasCad : public QDialog {
  Q_OBJECT
public:
  explicit TFormAliasCad(Tdm& dm, QWidget* parent = nullptr);

  QTableView* GridEmpresas;
  QLineEdit* EditEmpresa;
  QLineEdit* EditServidor;
  QLineEdit* EditBase;
  QLineEdit* EditUsuario;
  QLineEdit* EditSenha;
  QLineEdit* EditCAServidor;
  QLineEdit* EditAPIServer;
  QLineEdit* EditAPIPorta;
  QLineEdit* EditAPIUser;
  QLineEdit* EditAPISenha;
  // At most one of the two modes is checked; both may be off.
  QCheckBox* chkAbrePreVenda;
  QCheckBox* chkOnline;
  QPushButton* btnSalvar;
  QPushButton* btnExcluir;
  QToolButton* btnFechar;

  void btnSalvarClick();
  void btnExcluirClick();

private:
  // Held by reference, so the data module must outlive the dialog.
  Tdm& dm_;
  // Child of the dialog, which deletes it; carries the grid's row over to the data set.
  ui::TDataSetModel* model_;
};

}  // namespace core
