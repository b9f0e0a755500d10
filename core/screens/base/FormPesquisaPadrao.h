#pragma once
// The generic picker. The caller opens a dataset, creates the dialog, sets
// dsPesquisa's dataset, adds the fields offered for filtering to ListaField,
// sets the caption and shows the dialog modally; on Accepted the chosen row
// is the dataset's current row. The user types a value per field and Enter
// narrows the rows already loaded (no statement goes to the server); when a
// single row is left it is chosen at once. The narrowing belongs to the
// dialog: closing it, chosen or not, shows every row of the dataset again.
//
// A text value matches rows that begin with it (case ignored; "%" and "_"
// are the LIKE wildcards); an integer or decimal value must be a number and
// matches equal values; a date-time value is a day typed dd/mm/yyyy. Values
// for fields of other types are ignored.
//
// Over a registry the user may add to, the caller sets Incluir: a "Novo"
// button registers a row in the registry's own screen, and the dialog
// chooses it at once.

#include <functional>
#include <optional>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/GridDados.h"
#include "core/ListaField.h"
#include "platform/rtl/Variant.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace db {
class TDataSet;
}

namespace core {

class TFormPesquisaPadrao : public TFormPadrao {
  Q_OBJECT
public:
  // The technical-sheet lines (CAMPO, VALOR) of the current product, shown beside
  // a search of the products table; registered by the master-data module.
  static inline db::TDataSet* FichaProdutos = nullptr;

  explicit TFormPesquisaPadrao(Tdm& dm, QWidget* parent = nullptr);
  ~TFormPesquisaPadrao() override;

  ui::TDataSetModel* dsPesquisa;
  TListaField& ListaField() { return FListaField; }
  // A row was chosen.
  bool Confirma() const { return FConfirma; }

  // One row per filter field: its name and the typed value.
  QTableWidget* ListaPesquisa;
  TGridDados* GridPesquisa;
  TGridDados* GridFicha;
  QLabel* LabelTitulo;
  QToolButton* btnFechar;

  // Registers a row and gives its key (nullopt when nothing was saved);
  // set before the dialog is shown. Unset: no "Novo" button.
  std::function<std::optional<rtl::Variant>(QWidget* pai)> Incluir;
  // The field the key given by Incluir is found in.
  std::string CampoChave = "ID";
  QPushButton* btnNovo;
  // "Novo": the row Incluir registers, read again and chosen.
  void btnNovoClick();

  // The value editor of a row of ListaPesquisa; nullptr outside the rows.
  QLineEdit* EditorValor(int linha) const;

  void FormCreate();
  void FormShow() override;
  // Esc closes without a choice; Enter acts in the list and in the grid only.
  void FormKeyPress(QChar& Key) override;
  // Enter in the list: builds and applies the filter.
  void ListaPesquisaKeyPress();
  void GridPesquisaDblClick();
  // Closing clears the typed values.
  void FormClose();

  void done(int resultado) override;

private:
  bool NaLista(const QWidget* widget) const;
  void TirarFiltro();

  TListaField FListaField;
  bool FConfirma = false;
  ui::TDataSetModel* dsFicha_;
};

}  // namespace core
