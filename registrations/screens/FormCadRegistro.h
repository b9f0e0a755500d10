#pragma once
// The registry screens (tax classifications, price tables, groups, units,
// factors, spec sheets, the financial registries, CFOP, customer types and
// vehicle makes): a search page over one table and an edit page whose
// editors the screen declares as fields. The base builds the editors, clears
// and loads them, runs the declared checks in order and writes the row.
//
//   class TFormCadFatorNew : public TFormCadRegistro {
//     TFormCadFatorNew(core::Tdm& dm, TdmCadastros& cad) : TFormCadRegistro(dm, {
//         .Tabela = "FATOR", .Chave = "ID", .Ordem = "ID", ...}) {}
//   };
//
// A save writes what the user changed: an insert writes every editor and the
// derived values; an update writes the editors whose value differs from the
// one loaded, and the derived values, so that columns the screen does not
// show (or did not change) keep what other stations wrote meanwhile. The new
// row's key is the one the insert returns (UltimoID).

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Exec.h"
#include "core/screens/base/FormNewCadPadrao.h"
#include "platform/rtl/Variant.h"
#include "registrations/ComandosCadastro.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace db {
class TQuery;
class TDataSet;
}

namespace registrations {

// ---------------------------------------------------------------- messages
// The conventions of the registrations: checks "Aviso", statement errors
// "Erro", questions "Pergunta" with "SIM"/"NAO".
using core::Aviso;
void Erro(const std::string& texto);
void Atencao(const std::string& texto);
bool Pergunta(const std::string& texto, const std::string& titulo = "Pergunta",
              std::vector<std::string> botoes = {"SIM", "NAO"});

// ---------------------------------------------------------------- fields

enum class TTipoCampo {
  Texto,    // a line of text
  Memo,     // several lines
  Inteiro,  // a whole number
  Decimal,  // a number with `Decimais` places
  Lista,    // a fixed list of items
  Caixa,    // a check box: "S" ticked, "N" not
  Data      // a date typed dd/mm/yyyy; empty is null
};

// How a stored value picks its item of a list.
enum class TCargaLista {
  Exata,        // the item whose stored value equals it
  SemCaixa,     // the same, case ignored
  Numero,       // the item whose code, read as a number, equals the value read as a number
  DoisPrimeiros // the item whose code equals the first two characters, upper-cased
};

struct TCampoRegistro {
  std::string Coluna;  // the column and the statement's parameter
  QString Rotulo;      // the editor's caption
  TTipoCampo Tipo = TTipoCampo::Texto;
  bool Maiusculas = false;  // typed in upper case
  int Decimais = 2;
  // Lista: the items; the stored value is the item's first TamanhoCodigo
  // characters (the code), or the whole text when 0.
  QStringList Itens;
  int TamanhoCodigo = 0;
  TCargaLista Carga = TCargaLista::Exata;
  // An empty number editor is written as null instead of 0.
  bool NuloSeVazio = false;
  // The tab of the screen's tab set, -1 for the main panel.
  int Aba = -1;
  // The editor's object name; empty: "Edit"/"cbx"/"chk" + Coluna.
  std::string Nome;
};

// A field with its column, caption, kind and upper-case typing.
TCampoRegistro NovoCampo(std::string coluna, QString rotulo, TTipoCampo tipo = TTipoCampo::Texto,
                         bool maiusculas = false);

// A refusal of the save: the field that must be filled (text trimmed, a list
// item chosen, a number other than 0) and the message.
struct TChecagem {
  std::string Coluna;
  std::string Mensagem;
  bool ComoErro = false;  // caption "Erro" and the error kind instead of "Aviso"
  // Asked at each save; empty: the field is always required.
  std::function<bool()> Exigida{};
};

// Everything that differs between two registry screens.
struct TDefinicaoRegistro {
  QString Titulo;
  std::string Tabela;
  // The key column. An identity key is shown read-only in "ID" (EditID); a
  // typed key (ChaveDigitada) is one of the fields and may be changed by an
  // update, which then finds the row by the value loaded.
  std::string Chave = "ID";
  bool ChaveDigitada = false;
  std::vector<core::TCampoPesquisa> Pesquisa;  // the first entry is chosen
  std::string Ordem;
  std::vector<core::TGridDados::TColuna> Grade;  // the search grid's columns
  std::vector<TCampoRegistro> Campos;
  std::vector<TChecagem> Checagens;
  QStringList Abas;  // tab captions, reached by buttons of the same captions
  std::string ErroInserir;  // "Erro ao Inserir Fator "
  std::string ErroEditar;
  bool ErroComoAviso = false;  // statement errors with the warning kind
  // Lists its rows as it opens, as a picker does: a registry the first day
  // already holds and the messages send the user to.
  bool PesquisarAoAbrir = false;
};

class TFormCadRegistro : public core::TFormNewCadPadrao {
  Q_OBJECT
public:
  TFormCadRegistro(core::Tdm& dm, TDefinicaoRegistro definicao, QWidget* parent = nullptr);
  ~TFormCadRegistro() override;

  // The key the last insert returned.
  std::optional<std::int64_t> UltimoID;
  // Set by an opener that wants one new row (a search dialog's "Novo"): the
  // screen opens including and, after the first save, closes with Accepted
  // (UltimoID is the row).
  bool IncluirEFechar = false;

  QLineEdit* EditID = nullptr;  // identity key only
  QTabWidget* pcCadastro = nullptr;

  // The editor of a field.
  QWidget* Editor(const std::string& coluna) const;
  QLineEdit* Linha(const std::string& coluna) const;
  QComboBox* Lista(const std::string& coluna) const;
  // The button that shows a tab, and what it does.
  QPushButton* BotaoAba(int aba) const;
  void MostrarAba(int aba);

  // The field's value as the save writes it.
  rtl::Variant Valor(const std::string& coluna) const;
  // Puts a stored value into the field's editor.
  void Carregar(const std::string& coluna, const rtl::Variant& valor);

  void btnPesquisaClick() override;
  void Ac_IncluirExecute() override;
  void Ac_EditarExecute() override;
  void Ac_SalvarExecute() override;

protected:
  void showEvent(QShowEvent* event) override;
  // The screen's own preparation of an include or edit (show or hide the
  // item panel), run before the editors are cleared.
  virtual void PrepararInclusao() {}
  virtual void PrepararEdicao() {}
  virtual void LimpaCampos();
  // Copies the current search row into the editors; a descendant that has
  // an item list opens it here.
  virtual void CarregaCampos();
  // Checks beyond the declared ones, run after them; false stops the save.
  virtual bool ChecagemExtra() { return true; }
  // Values of editors of the screen's own, saved like the declared fields:
  // an update writes those that changed since the load.
  virtual TColunasValores ValoresDaTela() const { return {}; }
  // Values the screen derives and writes at every save.
  virtual TColunasValores ValoresDerivados() { return {}; }
  // Columns written only by an insert.
  virtual TColunasValores ValoresIniciais() { return {}; }
  // Runs inside the update's transaction, before it, with the key loaded and
  // the new one (typed keys only): carries or refuses a key change. Raises
  // to refuse.
  virtual void AntesDeAlterarChave(const rtl::Variant& antiga, const rtl::Variant& nova) {}
  // The statements of the master-data module that carry the writes.
  virtual db::TQuery& ComandoInserir() = 0;
  virtual db::TQuery& ComandoEditar() = 0;
  QWidget* conteudo_ = nullptr;
  QMetaObject::Connection focoVisivel_;  // the focused editor scrolled into view

public:
  // The widget that holds the edit page's editors and panels.
  QWidget* ConteudoCadastro() const { return conteudo_; }

protected:
  // The value a column had in the row loaded, where the editor shows
  // something else (a code whose row no longer exists loads empty): the
  // save then writes the editor's value.
  void MarcarCarregado(const std::string& coluna, const rtl::Variant& valor);
  // Runs once the editors are loaded for an edit.
  virtual void DepoisDeCarregar() {}
  // After a successful save, before the search runs again.
  virtual void DepoisDeSalvar() {}

  // The edit page's layout for editors of the screen's own (item panels).
  QVBoxLayout* LayoutCadastro() const { return layoutCadastro_; }
  // The form of the editors outside the tabs: a screen's own editor added
  // there lines up with the others.
  QFormLayout* FormularioPrincipal() const { return principal_; }
  // The value of the key of the record being edited, as loaded.
  rtl::Variant ChaveCarregada() const { return chaveCarregada_; }
  const TDefinicaoRegistro& Definicao() const { return def_; }
  // The statement errors, for a screen whose kind of record is set after its creation.
  void DefinirErros(std::string inserir, std::string editar) {
    def_.ErroInserir = std::move(inserir);
    def_.ErroEditar = std::move(editar);
  }

  // Runs the save's statement; true when it wrote (or had nothing to write).
  bool Gravar();

private:
  const TCampoRegistro& Campo(const std::string& coluna) const;
  QWidget* NovoEditor(const TCampoRegistro& campo, QWidget* pai);
  bool Vazio(const TCampoRegistro& campo) const;
  // Every date field holding digits holds a real date; one that does not is
  // refused with its tab shown.
  bool DatasDigitadas();
  bool Checar();
  TColunasValores ValoresEditores() const;

  TDefinicaoRegistro def_;
  std::map<std::string, QWidget*> editores_;
  std::vector<QPushButton*> botoesAbas_;
  QVBoxLayout* layoutCadastro_ = nullptr;
  QFormLayout* principal_ = nullptr;
  bool incluiuAoAbrir_ = false;
  bool pesquisouAoAbrir_ = false;
  TColunasValores carregados_;
  rtl::Variant chaveCarregada_;
};

// Registers one row in `tela`, the registry screen the main menu opens as
// `acao` (e.g. "actVendedores"), under that action's access right (the
// profile's permission or a supervisor's release): the screen opens
// including and closes after the first save. The new row's key; nullopt
// when refused or nothing was saved.
std::optional<std::int64_t> IncluirNaTela(core::Tdm& dm, TFormCadRegistro& tela, const char* acao);

}  // namespace registrations
