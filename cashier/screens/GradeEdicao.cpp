/*
 * Turns keys, cursor moves and closing editors into calls on the edit model, which holds the
 * waiting new row and does the saving. Before a save asked for by Down or ConcluirEdicao,
 * ConfirmarEditor hands over the text of an open editor, so the model sees what was typed last.
 * When the model refuses the row, the grid brings the cursor back to it through IrParaLinhaNova. A
 * refused text is caught in closeEditor, whichever way the editor was about to close.
 */
#include "cashier/screens/GradeEdicao.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <utility>

namespace cashier {

TGradeEdicao::TGradeEdicao(QWidget* pai, db::TDataSet& dados, const char* nome, std::set<std::string> editaveis,
                           std::vector<TColuna> colunas, TOpcoesEdicao opcoes)
    : TGradeEdicao(pai, new TModeloEdicao(dados, std::move(editaveis), std::move(opcoes)), nome, std::move(colunas)) {}

TGradeEdicao::TGradeEdicao(QWidget* pai, TModeloEdicao* modelo, const char* nome, std::vector<TColuna> colunas)
    : TGridDados(modelo, QString::fromUtf8(nome), pai), modelo_(modelo) {
  // The grid takes over the model, a caller's own one included, and destroys it with itself.
  modelo_->setParent(this);
  DefinirColunas(std::move(colunas));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
}

// Walks the columns in the order shown, so a moved column counts where the user sees it. With
// nothing editable the cursor keeps its column, or takes column 0 if there was none.
void TGradeEdicao::IrParaLinhaNova() {
  const int linha = modelo_->LinhaNova();
  if (linha < 0) return;
  int coluna = currentIndex().isValid() ? currentIndex().column() : 0;
  // The first shown column the user can type in.
  for (int visual = 0; visual < model()->columnCount(); ++visual) {
    const int logica = horizontalHeader()->logicalIndex(visual);
    if (!isColumnHidden(logica) && (modelo_->flags(modelo_->index(linha, logica)) & Qt::ItemIsEditable)) {
      coluna = logica;
      break;
    }
  }
  setCurrentIndex(modelo_->index(linha, coluna));
}

bool TGradeEdicao::IncluirLinha() {
  if (!modelo_->IncluirLinha()) return false;
  IrParaLinhaNova();
  return true;
}

bool TGradeEdicao::ExcluirLinha() {
  return modelo_->ExcluirLinha(currentIndex().isValid() ? currentIndex().row() : modelo_->CurrentRow());
}

bool TGradeEdicao::ConcluirEdicao() {
  if (!ConfirmarEditor()) return false;
  if (modelo_->GravarLinhaNova()) return true;
  IrParaLinhaNova();
  return false;
}

bool TGradeEdicao::ConfirmarEditor() {
  if (state() != QAbstractItemView::EditingState) return true;
  if (QWidget* editor = indexWidget(currentIndex())) {
    // Runs the model's setData at once, so the question about a refused text below concerns this
    // editor.
    commitData(editor);
    // A text that is no value stays in its editor to be corrected.
    if (modelo_->TextoRecusado()) {
      editor->setFocus();
      return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  return true;
}

void TGradeEdicao::keyPressEvent(QKeyEvent* event) {
  const int linha = currentIndex().isValid() ? currentIndex().row() : -1;
  const bool naNova = linha >= 0 && linha == modelo_->LinhaNova();
  const TOpcoesEdicao& opcoes = modelo_->Opcoes();
  switch (event->key()) {
    case Qt::Key_Insert:
      if (opcoes.Incluir) {
        IncluirLinha();
        return;
      }
      break;
    case Qt::Key_Down:
      if (naNova) {
        if (!ConfirmarEditor()) return;
        // Saved, the row stays under the cursor where the new one was.
        const int coluna = currentIndex().column();
        // With 5 stored rows the new one is row 5; once saved, row 5 is normally the stored row
        // and the cursor returns to it. The row count is checked in case the table now shows fewer
        // rows.
        if (!modelo_->GravarLinhaNova())
          IrParaLinhaNova();  // the dataset's cursor moved back meanwhile
        else if (linha < model()->rowCount())
          setCurrentIndex(model()->index(linha, coluna));
        return;
      }
      // An empty table passes too: without a current row linha is -1, equal to 0 - 1, so Down
      // starts the first row.
      if (opcoes.Incluir && linha == model()->rowCount() - 1) {
        IncluirLinha();
        return;
      }
      break;
    case Qt::Key_Delete:
      // A new row may be dropped even where deleting is not allowed, as nothing of it is stored.
      if (naNova || opcoes.Excluir) {
        ExcluirLinha();
        return;
      }
      break;
    case Qt::Key_Escape:
      if (naNova) {
        modelo_->DescartarLinhaNova();
        return;
      }
      break;
    default:
      // Typing into an empty table starts its first row.
      if (opcoes.Incluir && model()->rowCount() == 0 && !event->text().isEmpty() && event->text().front().isPrint())
        IncluirLinha();
      break;
  }
  TGridDados::keyPressEvent(event);
}

QModelIndex TGradeEdicao::moveCursor(CursorAction acao, Qt::KeyboardModifiers modificadores) {
  const QModelIndex atual = currentIndex();
  const QModelIndex destino = TGridDados::moveCursor(acao, modificadores);
  if (!atual.isValid() || !destino.isValid() || (acao != MoveNext && acao != MovePrevious)) return destino;
  // Positions in the order Tab walks them: by row, then by shown column.
  const auto posicao = [this](const QModelIndex& i) {
    return std::pair(i.row(), horizontalHeader()->visualIndex(i.column()));
  };
  // Pairs compare by row first. In a grid of 3 rows and 2 columns, Tab on (2, 1) would wrap to (0,
  // 0), which is smaller, so the cursor stays.
  const bool voltou = acao == MoveNext ? posicao(destino) < posicao(atual) : posicao(destino) > posicao(atual);
  return voltou ? atual : destino;
}

void TGradeEdicao::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint dica) {
  if (dica != QAbstractItemDelegate::RevertModelCache && modelo_->TextoRecusado()) {
    editor->setFocus();
    return;
  }
  if (dica == QAbstractItemDelegate::RevertModelCache) modelo_->EsquecerTextoRecusado();
  TGridDados::closeEditor(editor, dica);
}

void TGradeEdicao::currentChanged(const QModelIndex& atual, const QModelIndex& anterior) {
  TGridDados::currentChanged(atual, anterior);
  const int nova = modelo_->LinhaNova();
  if (nova < 0 || !anterior.isValid() || anterior.row() != nova || atual.row() == nova) return;
  // Leaving the new row saves it; kept, it keeps the cursor.
  if (!modelo_->GravarLinhaNova()) QTimer::singleShot(0, this, [this] { IrParaLinhaNova(); });
}

}  // namespace cashier
