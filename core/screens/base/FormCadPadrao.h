#pragma once
// The older base of the registration screens: its editors are bound to a
// table of a data module (dsDados), and the base itself inserts, edits,
// posts, cancels and deletes that table's current row. The "Pesquisa" page
// lists rows found by one field; moving in that list narrows the table to
// the chosen row (a filter on its key), so "Cadastro" always shows it.
//
// The table's state drives the screen: while it is inserting or editing,
// "Salvar" and "Cancelar" work, the editors tagged 2 are writable and the
// screen refuses to close; while browsing, "Incluir", "Editar" and "Excluir"
// work and those editors are read-only.

#include <QPointer>
#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/PecasCadastro.h"
#include "platform/db/DataSetListener.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace core {

class TFormCadPadrao : public TFormPadrao, private db::TDataSetListener {
  Q_OBJECT
public:
  // The tag of the editors that are locked while the table is browsing.
  static constexpr int kTagEdicao = 2;

  // `dados` is the edited table; it belongs to a data module and outlives the screen.
  TFormCadPadrao(Tdm& dm, db::TTable& dados, QWidget* parent = nullptr);
  ~TFormCadPadrao() override;

  db::TTable& dsDados;
  db::TQuery SQLPesquisa;
  ui::TDataSetModel* dsGridPesquisa;

  QTabWidget* PageControl1;
  QWidget* tsCadastro;
  QWidget* tsPesquisa;
  // The descendant's editors go on pnlCadastro (it sets the layout).
  QWidget* pnlCadastro;

  QComboBox* cbxLinhas;
  QComboBox* cbxPesquisa;
  QLineEdit* EditPesquisa;
  QToolButton* btnPesquisa;
  TGridDados* GridPesquisa;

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
  TAction* Ac_Primeiro;
  TAction* Ac_Anterior;
  TAction* Ac_Proximo;
  TAction* Ac_Ultimo;

  // The record sheet of the edited table: a title, the company logo and the
  // descendant's detail band (SecaoDados().Detail), dated and numbered at the
  // foot of each page.
  report::TReport Relatorio;
  report::TSection& SecaoDados() { return *Relatorio.Sections().front(); }

  void FormCreate();
  void FormShow() override;
  // Esc closes only while the table is browsing; Enter does nothing special.
  void FormKeyPress(QChar& Key) override;
  // The table's data or state changed.
  void dsDadosDataChange();

  virtual void btnPesquisaClick();

  virtual void Ac_IncluirExecute();
  virtual void Ac_EditarExecute();
  virtual void Ac_SalvarExecute();
  virtual void Ac_CancelarExecute();
  virtual void Ac_ExcluirExecute();
  virtual void Ac_ImprimirExecute();
  virtual void Ac_FecharExecute();
  virtual void Ac_VisualizarExecute() {}

  // The edited table is inserting or editing.
  bool Editando() const;
  // The editor bound to a field; nullptr when there is none.
  QWidget* Editor(const std::string& campo) const;

protected:
  // The control focused when editing starts (the descendant sets it).
  QPointer<QWidget> FSetfocus;
  // The table's server-side filter as it was at creation, restored (with its
  // parameters' values) when the screen is freed.
  std::string vOldsql;
  // Moving in the search result narrows the table to the chosen row within
  // vOldsql (false), or to the chosen row alone (true: a screen that edits
  // rows the table's own filter leaves out, such as the company record).
  bool FSubstituiFiltro = false;

  // Binds an editor to a field of the edited table: it shows the current
  // row and is written into the row before each post. A check box stands for
  // a "S"/"N" field; a list's items carry the values they store (their item
  // data), and a list with nothing chosen leaves the field empty.
  void VincularCampo(QLineEdit* editor, const std::string& campo);
  void VincularCampo(QCheckBox* editor, const std::string& campo);
  void VincularCampo(QComboBox* editor, const std::string& campo);
  void VincularCampo(QPlainTextEdit* editor, const std::string& campo);
  // A labelled row of `campos` with a text editor ("Edit" + field) or a check
  // box ("chk" + field) bound to the field; `tag` as for every editor.
  QLineEdit* CampoTexto(QFormLayout* campos, const char* rotulo, const std::string& campo, int tag = 0);
  QCheckBox* CampoMarca(QFormLayout* campos, const char* rotulo, const std::string& campo, int tag = kTagEdicao);

  // What a bound editor shows of a field (nullptr or an empty row: nothing),
  // and the field's value from the editor; for editors over another table.
  static void MostrarCampo(QWidget* editor, const db::TField* campo);
  static void GravarCampo(QWidget* editor, db::TField& campo);
  // The bound editors were shown again (another row, a new state, new values).
  virtual void DadosMostrados() {}

  // The screen's search, as on TFormNewCadPadrao.
  void DefinirPesquisa(std::string tabela, std::vector<TCampoPesquisa> campos, std::string ordem);
  // A fixed condition of the screen's own added to every search (never typed text).
  void DefinirCondicaoPesquisa(std::string condicao) { barra_.DefinirCondicao(std::move(condicao)); }
  // The columns the search reads (TPesquisaCadastro::DefinirColunas).
  void DefinirColunasPesquisa(std::vector<std::string> colunas) { barra_.DefinirColunas(std::move(colunas)); }
  void Pesquisa();

  void closeEvent(QCloseEvent* event) override;

private:
  struct TVinculo {
    QPointer<QWidget> Editor;
    std::string Campo;
  };

  QWidget* NovaPaginaPesquisa();
  void MontarRelatorio();
  void MostrarVinculos();
  // The list shows a bound column under the label its editor has on the form.
  void RotularColunas();
  void GravarVinculos();
  void RestringirAoEscolhido();

  // Listener of both the edited table and the search result.
  void RowsReset(db::TDataSet& dataSet) override;
  void RowChanged(db::TDataSet& dataSet, int row) override;
  void CurrentRowChanged(db::TDataSet& dataSet) override;
  void StateChanged(db::TDataSet& dataSet) override;
  void FieldChanged(db::TDataSet& dataSet, db::TField& field) override;

  TBarraPesquisa barra_;
  std::vector<TVinculo> vinculos_;
  db::TParams paramsOriginais_;  // of vOldsql
  report::TTextElement* relatorioTitulo_ = nullptr;
  report::TPictureElement* relatorioLogo_ = nullptr;
  bool restringindo_ = false;
};

}  // namespace core
