/*
 * Shows a screen's actions in a read-only grid fed by cdsFuncao, a table this screen creates for
 * itself. The constructor defines its columns and ties the grid to it through the model. Each
 * FormShow empties the table and fills it again from FActionMan, so changed captions and shortcuts
 * appear at the next showing.
 */
#include "core/screens/base/FormAtalhos.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/ui/DataSetModel.h"

namespace core {

TFormAtalhos::TFormAtalhos(Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), cdsFuncao("cdsFuncao") {
  setObjectName("FormAtalhos");
  setWindowTitle(QStringLiteral("Atalhos do Sistema"));
  resize(560, 460);

  cdsFuncao.FieldDefs().Add("Codigo", db::TFieldType::Integer);
  cdsFuncao.FieldDefs().Add("Funcao", db::TFieldType::String, 100);
  cdsFuncao.FieldDefs().Add("Atalho", db::TFieldType::String, 50);
  cdsFuncao.CreateDataSet();
  // The labels are set after CreateDataSet, which builds the fields from the definitions above.
  cdsFuncao.FieldByName("Codigo").DisplayLabel = "ID";
  cdsFuncao.FieldByName("Funcao").DisplayLabel = "Função/Componente";
  cdsFuncao.FieldByName("Atalho").DisplayLabel = "Tecla de Atalho";

  auto* layout = new QVBoxLayout(this);
  GridFuncoes = new QTableView(this);
  GridFuncoes->setObjectName("GridFuncoes");
  GridFuncoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridFuncoes->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridFuncoes->verticalHeader()->hide();
  GridFuncoes->horizontalHeader()->setStretchLastSection(true);
  modelo_ = new ui::TDataSetModel(&cdsFuncao, this);
  GridFuncoes->setModel(modelo_);
  layout->addWidget(GridFuncoes);
}

void TFormAtalhos::FormShow() {
  TFormPadrao::FormShow();
  // Emptied before the manager is tested, so without one the list is blank and does not keep the
  // rows of an earlier showing.
  cdsFuncao.EmptyDataSet();
  if (!FActionMan) return;
  for (const TAction* acao : FActionMan->Actions()) {
    cdsFuncao.Append();
    cdsFuncao.FieldByName("Codigo").SetAsInteger(acao->Tag());
    cdsFuncao.FieldByName("Funcao").SetAsString(acao->Rotulo().toStdString());
    // PortableText writes keys the same way in every language, as in "Ctrl+S"; an action without a
    // shortcut gets an empty text.
    cdsFuncao.FieldByName("Atalho").SetAsString(
        acao->shortcut().toString(QKeySequence::PortableText).toStdString());
    cdsFuncao.Post();
  }
  // Appending left the cursor on the last action.
  cdsFuncao.First();
  GridFuncoes->resizeColumnToContents(0);
  GridFuncoes->resizeColumnToContents(1);
}

}  // namespace core
