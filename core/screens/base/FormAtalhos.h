#pragma once
// The list of a screen's actions and their shortcut keys, opened with F1.

#include "core/screens/base/FormPadrao.h"
#include "platform/db/ClientDataSet.h"

class QTableView;

namespace ui {
class TDataSetModel;
}

namespace core {

class TFormAtalhos : public TFormPadrao {
  Q_OBJECT
public:
  explicit TFormAtalhos(Tdm& dm, QWidget* parent = nullptr);

  // The action manager to list; set before showing.
  TActionManager* FActionMan = nullptr;
  // One row per action: Codigo (tag), Funcao (caption), Atalho (shortcut text).
  db::TClientDataSet cdsFuncao;
  QTableView* GridFuncoes;

  void FormShow() override;

private:
  ui::TDataSetModel* modelo_;
};

}  // namespace core
