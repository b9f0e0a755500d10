/*
 * Shows a dataset in a read-only table and keeps the selected row and the dataset's cursor in step
 * in both directions. Selecting a row moves the cursor, and a moved cursor selects its row through
 * SeguirCursor. The column layout is stored, so that it can be applied again after a model reset.
 */
#include "core/GridDados.h"

#include <QHeaderView>

#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"

namespace core {

TGridDados::TGridDados(ui::TDataSetModel* model, const QString& objectName, QWidget* parent)
    : QTableView(parent), model_(model) {
  setObjectName(objectName);
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);

  // setModel creates the selection model, so this connection has to come after it.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            if (atual.isValid()) model_->MoveToRow(atual.row());
          });
  connect(model_, &ui::TDataSetModel::CurrentRowMoved, this, &TGridDados::SeguirCursor);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    AplicarColunas();
    SeguirCursor(model_->CurrentRow());
  });
}

void TGridDados::DefinirColunas(std::vector<TColuna> colunas) {
  colunas_ = std::move(colunas);
  AplicarColunas();
}

void TGridDados::SeguirCursor(int linha) {
  if (linha < 0 || linha >= model_->rowCount()) return;
  // Ends the round trip: a selection moves the cursor, which reports back here with the row
  // already selected.
  if (currentIndex().row() == linha) return;
  const int coluna = currentIndex().isValid() ? currentIndex().column() : 0;
  setCurrentIndex(model_->index(linha, coluna));
}

void TGridDados::AplicarColunas() {
  // A reset of the model forgets which sections were hidden or moved.
  if (colunas_.empty()) return;
  QHeaderView* cabecalho = horizontalHeader();
  db::TDataSet* dados = model_->DataSet();
  for (int c = 0; c < model_->columnCount(); ++c) setColumnHidden(c, true);
  int posicao = 0;
  for (const TColuna& coluna : colunas_) {
    const int logica = model_->ColumnOfField(coluna.Campo);
    // A column whose field is not in the model is skipped without using up a position, so the
    // others close up.
    if (logica < 0) continue;
    if (db::TField* campo = dados ? dados->FindField(coluna.Campo) : nullptr) {
      if (!coluna.Titulo.empty()) campo->DisplayLabel = coluna.Titulo;
      const int largura = coluna.Largura > 0 ? coluna.Largura : campo->DisplayWidth;
      // Widths count characters: 10 characters of 7 pixels on average give 10 * 7 + 12 = 82
      // pixels.
      if (largura > 0) setColumnWidth(logica, largura * fontMetrics().averageCharWidth() + 12);
    }
    setColumnHidden(logica, false);
    cabecalho->moveSection(cabecalho->visualIndex(logica), posicao++);
  }
  // The titles may have changed after the header read them.
  if (model_->columnCount() > 0) emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

}  // namespace core
