#pragma once
// The base of the registration screens: a search page (a limited list of rows
// of one table found by one field) and an edit page with the descendant's
// editors, which are plain controls: the descendant fills them from the
// current search row and writes the row with its own statements.
//
// A descendant defines its search (DefinirPesquisa), builds its editors on
// pnlCadastro and overrides the actions' handlers, calling the base handler
// last:
//
//   void Ac_IncluirExecute() override {
//     vOperacao = "I";
//     LimpaCampos();
//     TFormNewCadPadrao::Ac_IncluirExecute();
//   }
//
// Opened as a picker (VTipo "P"), a double click on a row closes the screen
// with Accepted and that row current in SQLPesquisa.

#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/PecasCadastro.h"
#include "platform/db/Query.h"

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class QToolButton;

namespace core {

class TFormNewCadPadrao : public TFormPadrao {
  Q_OBJECT
public:
  explicit TFormNewCadPadrao(Tdm& dm, QWidget* parent = nullptr);
  ~TFormNewCadPadrao() override;

  // "C" opened for registration, "P" as a picker; set by the caller.
  std::string VTipo = "C";
  // "I" including, "E" editing; set by the descendant's include and edit.
  std::string vOperacao;

  QTabWidget* PC;
  QWidget* tbQuery;
  QWidget* tbCrud;

  // Search page.
  QComboBox* cbxLinhas;
  QComboBox* cbxPesquisa;
  QLineEdit* EditPesquisa;
  QToolButton* btnPesquisa;
  db::TQuery SQLPesquisa;
  ui::TDataSetModel* dsGridPesquisa;
  TGridDados* GridVales;
  QFrame* pnlBaixoLista;

  // Edit page: the descendant's editors go on pnlCadastro (it sets the layout).
  QWidget* pnlCadastro;

  QLabel* LabelTitulo;
  QToolButton* btnFechar;

  TAction* Ac_Incluir;
  TAction* Ac_Editar;
  TAction* Ac_Excluir;
  TAction* Ac_Visualizar;
  TAction* Ac_Imprimir;
  TAction* Ac_Salvar;
  TAction* Ac_Cancelar;
  TAction* Ac_Fechar;

  void FormShow() override;
  // Enter and Esc have no form-level effect on these screens, but Enter on
  // the list's row picks it (picker) or opens it for editing, as a double-click.
  void FormKeyPress(QChar& Key) override;

  // The grid look of the registration screens for every grid of the screen.
  void DBGridPadrao(QWidget* tela);
  // Installs the shared cell painter on a grid: the selected row in the theme
  // colours, even record numbers on light grey.
  void GridValesDrawColumnCell(QTableView* grid);
  void GridValesDblClick();

  // The search button's handler; the base runs the search of DefinirPesquisa.
  virtual void btnPesquisaClick();

  virtual void Ac_IncluirExecute();
  virtual void Ac_EditarExecute();
  virtual void Ac_SalvarExecute();
  virtual void Ac_CancelarExecute();
  virtual void Ac_FecharExecute();
  // The descendant's, when it has them; the base leaves them empty.
  virtual void Ac_ExcluirExecute() {}
  virtual void Ac_VisualizarExecute() {}
  virtual void Ac_ImprimirExecute() {}

  // The edit page is shown.
  bool Editando() const;

protected:
  // The screen's search: its table, the entries of cbxPesquisa (the first is
  // chosen) and the order column.
  void DefinirPesquisa(std::string tabela, std::vector<TCampoPesquisa> campos, std::string ordem);
  // A fixed condition added to the search (a situation list of the screen's own).
  void DefinirCondicaoPesquisa(std::string condicao, db::TParamValues parametros = {}) {
    barra_.DefinirCondicao(std::move(condicao), std::move(parametros));
  }
  // The search bar's controls, for a screen that adds one of its own.
  QHBoxLayout* LayoutPesquisa() const { return barra_.Layout; }
  // Runs that search with the limit, field and text on the screen; a failure
  // is shown and leaves the previous result.
  void Pesquisa();
  void MostrarPesquisa();
  void MostrarCadastro();

  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* NovaPaginaPesquisa();
  void PaginaMudou();

  TBarraPesquisa barra_;
};

}  // namespace core
