/*
 * Binds a table view to a dataset model so that selecting a row moves the dataset and moving the
 * dataset selects the row. The column list is stored and laid out again after each model reset,
 * because the header loses its layout then. Widths are measured from the grid's own fonts, taking
 * in titles, sample dates and, where no width is given, the cell texts.
 */
#include "core/screens/base/GridDados.h"

#include <QHeaderView>
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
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

  // Must come after setModel, which creates the selection model connected here.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            if (atual.isValid()) model_->MoveToRow(atual.row());
          });
  connect(model_, &ui::TDataSetModel::CurrentRowMoved, this, &TGridDados::SeguirCursor);
  // Columns are restored before the cursor is followed, since a reset also clears the view's
  // current row.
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
  // Stops the two-way link from looping: a move that began in the grid comes back with the row
  // already current.
  if (currentIndex().row() == linha) return;
  // Keeps the user's column when only the row changes; with no current cell, the first column is
  // used.
  const int coluna = currentIndex().isValid() ? currentIndex().column() : 0;
  setCurrentIndex(model_->index(linha, coluna));
}

// Takes the largest of the requested characters, the title and, for date and time fields, a sample
// value. With 7-pixel characters, 10 characters ask for 10 * 7 + 12 = 82 pixels; zero characters
// leave just the other two.
int TGridDados::LarguraColuna(const db::TField& campo, int caracteres) const {
  // Codes, documents and amounts are digits, wider than the average letter.
  const int caractere = std::max(fontMetrics().averageCharWidth(), fontMetrics().horizontalAdvance(QLatin1Char('0')));
  int largura = caracteres > 0 ? caracteres * caractere + 12 : 0;
  // Never narrower than the column's title, nor than a whole date.
  largura = std::max(largura, horizontalHeader()->fontMetrics().horizontalAdvance(QString::fromStdString(campo.Label())) + 16);
  const db::TFieldType tipo = campo.DataType();
  if (tipo == db::TFieldType::Date || tipo == db::TFieldType::DateTime || tipo == db::TFieldType::Time) {
    // The sample has two digits in each part: day 28, month 12, and 0.99 of a day, which is
    // 23:45:36.
    const std::string exemplo =
        !campo.DisplayFormat.empty() ? rtl::FormatDateTime(campo.DisplayFormat, rtl::TDateTime::EncodeDate(2000, 12, 28) + 0.99)
        : tipo == db::TFieldType::Date ? std::string("28/12/2000")
                                       : std::string("28/12/2000 23:59:59");
    largura = std::max(largura, fontMetrics().horizontalAdvance(QString::fromStdString(exemplo)) + 12);
  }
  return largura;
}

void TGridDados::AplicarColunas() {
  // A reset of the model forgets which sections were hidden or moved.
  if (colunas_.empty()) return;
  QHeaderView* cabecalho = horizontalHeader();
  db::TDataSet* dados = model_->DataSet();
  // Everything is hidden first, so only the listed fields found in the model come back.
  for (int c = 0; c < model_->columnCount(); ++c) setColumnHidden(c, true);
  int posicao = 0;
  for (const TColuna& coluna : colunas_) {
    const int logica = model_->ColumnOfField(coluna.Campo);
    // A field the model does not have is skipped without using up a position.
    if (logica < 0) continue;
    if (db::TField* campo = dados ? dados->FindField(coluna.Campo) : nullptr) {
      // The title is written to the field itself, and before the width is worked out, because
      // LarguraColuna measures the field's label.
      if (!coluna.Titulo.empty()) campo->DisplayLabel = coluna.Titulo;
      const int largura = coluna.Largura > 0 ? coluna.Largura : campo->DisplayWidth;
      // The column's own width wins over the field's DisplayWidth. With neither, the widest of the
      // header default, the title or date, and the capped cell texts is used.
      setColumnWidth(logica, largura > 0 ? LarguraColuna(*campo, largura)
                                         : std::max({cabecalho->defaultSectionSize(), LarguraColuna(*campo, 0),
                                                     LarguraConteudo(logica)}));
    }
    cabecalho->setSectionResizeMode(logica, coluna.Preenche ? QHeaderView::Stretch : QHeaderView::Interactive);
    setColumnHidden(logica, false);
    // Positions fill from the left, so each move leaves the columns already placed where they are.
    cabecalho->moveSection(cabecalho->visualIndex(logica), posicao++);
  }
  // The titles may have changed after the header read them.
  if (model_->columnCount() > 0) emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

// With an average character of 7 pixels the limit is 280 pixels, however long the text.
int TGridDados::LarguraConteudo(int coluna) const {
  // A long text (a name, an address) may still be cut; a CNPJ or a date is not.
  return std::min(sizeHintForColumn(coluna), 40 * fontMetrics().averageCharWidth());
}

void TGridDados::TitulosMudaram() {
  if (model_->columnCount() > 0) emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
  for (int c = 0; c < model_->columnCount(); ++c)
    if (const db::TField* campo = model_->FieldOfColumn(c))
      setColumnWidth(c, std::max({columnWidth(c), LarguraColuna(*campo, 0), horizontalHeader()->sectionSizeHint(c),
                                  LarguraConteudo(c)}));
}

}  // namespace core
