#pragma once
// A read-only grid over a dataset (through its TDataSetModel): whole rows,
// one at a time, with the grid's current row and the dataset's cursor kept
// together both ways. The columns may be limited to a list of fields in a
// given order; the list is applied again whenever the rows are reloaded.

#include <QTableView>
#include <string>
#include <vector>

namespace db {
class TField;
}
namespace ui {
class TDataSetModel;
}

namespace core {

class TGridDados : public QTableView {
  Q_OBJECT
public:
  TGridDados(ui::TDataSetModel* model, const QString& objectName, QWidget* parent = nullptr);

  ui::TDataSetModel* Modelo() const { return model_; }

  // One shown column: the field, the title (empty: the field's label) and
  // the width in characters (0: the field's DisplayWidth, else the grid's).
  // A column that `Preenche` takes the grid's width the others leave, so the
  // grid fits its frame without a sideways scroll (on most grids, the text column).
  struct TColuna {
    std::string Campo;
    std::string Titulo;
    int Largura = 0;
    bool Preenche = false;
  };
  // Only these fields, in this order; empty: every visible field.
  void DefinirColunas(std::vector<TColuna> colunas);
  // After the fields' titles or the rows changed: the header shows the
  // titles, and no column is narrower than its title or than its texts
  // (up to 40 characters).
  void TitulosMudaram();

private:
  void AplicarColunas();
  // The width of a column of `caracteres` characters of the field.
  int LarguraColuna(const db::TField& campo, int caracteres) const;
  // What the column's texts need, up to 40 characters.
  int LarguraConteudo(int coluna) const;
  void SeguirCursor(int linha);

  ui::TDataSetModel* model_;
  std::vector<TColuna> colunas_;
};

}  // namespace core
