#pragma once
// "Controle de Acesso": which functions each profile may use. The tree shows
// every function of every group for the chosen profile, allowed or refused;
// a double click on a function flips it. Showing a profile creates its
// missing permission rows, refused.

#include "core/screens/base/FormPadrao.h"

class QComboBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace registrations {
class TdmCadastros;
}

namespace core {

class TFormSeguranca : public TFormPadrao {
  Q_OBJECT
public:
  TFormSeguranca(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QToolButton* btnFechar;
  QComboBox* cbxPerfil;  // "Selecione o Perfil", pick only
  QTreeWidget* TreeView1;

  void FormShow() override;
  void cbxPerfilChange();
  // The tree for the profile now current in the PERFIL dataset.
  void CarregarFuncoes();
  void AlternarFuncao(QTreeWidgetItem* no);

private:
  void GravarFuncao(QTreeWidgetItem* no);

  registrations::TdmCadastros& cad_;
};

}  // namespace core
