#pragma once
// "Teclas de Atalho": the shortcut key of each function. A double click on a
// function asks whether Ctrl is part of it, then the next key pressed is
// stored for it. F1 is the system's; a bare Shift, Ctrl or Alt is no
// shortcut; a key already given to another function is refused.


#include "core/screens/base/FormPadrao.h"

class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace core {

class TFormTeclaAtalho : public TFormPadrao {
  Q_OBJECT
public:
  explicit TFormTeclaAtalho(Tdm& dm, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QToolButton* btnFechar;
  QTreeWidget* TreeView1;
  QWidget* PanelTecla;  // "    Pressione Qualquer Tecla"
  QPushButton* btnCancelar;

  // The next captured key is stored with Ctrl.
  bool FCtrl = false;
  // The node last made current.
  QTreeWidgetItem* FNodeAtual = nullptr;

  // Builds the tree; the base handler is not run (no action of its own).
  void FormShow() override;
  void TreeView1DblClick();
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;

private:
  void SalvarTeclaFuncao(int chave);
  // The function that already has the key, empty when none.
  std::string FuncaoComTecla(int chave, bool ctrl, int tag);
};

}  // namespace core
