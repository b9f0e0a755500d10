#pragma once
// The grid that edits a table: its cells edit the dataset through
// TModeloEdicao and, as its options allow, Insert (or Down on the last row)
// adds a row, Delete removes one and Esc drops a new row not yet saved.
// Leaving a new row (another row chosen, or Down) saves it; a row that
// cannot be saved keeps the cursor.

#include <set>
#include <string>
#include <vector>

#include "cashier/screens/ModeloEdicao.h"
#include "core/screens/base/GridDados.h"

namespace cashier {

class TGradeEdicao : public core::TGridDados {
  Q_OBJECT
public:
  TGradeEdicao(QWidget* pai, db::TDataSet& dados, const char* nome, std::set<std::string> editaveis,
               std::vector<TColuna> colunas, TOpcoesEdicao opcoes = {});
  // Over a model of the caller's (a subclass of the edit model).
  TGradeEdicao(QWidget* pai, TModeloEdicao* modelo, const char* nome, std::vector<TColuna> colunas);

  TModeloEdicao* ModeloEdicao() const { return modelo_; }

  // Adds a row and puts the cursor on its first editable column.
  bool IncluirLinha();
  // Deletes the current row.
  bool ExcluirLinha();
  // Saves a new row still waiting; false, after its message, when it stays.
  bool ConcluirEdicao();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Tab past the last cell (Backtab before the first) stays there: no wrap
  // to the other end of the grid.
  QModelIndex moveCursor(CursorAction acao, Qt::KeyboardModifiers modificadores) override;
  void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override;
  // A cell's text its column refused (a date that does not exist, a letter
  // in a number) stays in its editor to be corrected: Tab, Enter or a click
  // elsewhere do not close it with the text lost; Esc still does.
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint dica) override;

private:
  void IrParaLinhaNova();
  // A cell editor still open hands its text to the row; false, the editor
  // kept open, when the text is no value of its column.
  bool ConfirmarEditor();

  TModeloEdicao* modelo_;
};

}  // namespace cashier
