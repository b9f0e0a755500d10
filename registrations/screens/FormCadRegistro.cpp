/*
 * Drives a search-and-edit screen for one table from the declaration held in def_. The constructor
 * turns each declared field into an editor stored by column in editores_, and Valor and Carregar
 * translate between that editor and the database value. Editing clears the editors, loads the
 * current search row and then snapshots the editors in carregados_; Gravar later compares a fresh
 * reading with that snapshot to decide what an update sends. Saving runs Checar, Gravar, the
 * after-save hook, a new search and the base's own action, and a false from Checar or Gravar ends
 * it there. Descendants plug in through virtual hooks whose place in this sequence matters.
 */
#include "registrations/screens/FormCadRegistro.h"

#include <QApplication>
#include <QComboBox>
#include <QShowEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/AcaoMenu.h"
#include "core/Exec.h"
#include "core/screens/base/FormPadrao.h"
#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"
#include "registrations/ComandosCadastro.h"
#include "registrations/screens/EditoresCadastro.h"

namespace registrations {

// ---------------------------------------------------------------- messages

void Erro(const std::string& texto) { core::TExec::ShowMess(texto, "Erro", {"OK"}, core::MessError); }
void Atencao(const std::string& texto) {
  core::TExec::ShowMess(texto, "Atenção", {"OK"}, core::MessAtencao);
}
// True only when ShowMess returns 0, so the answer that means yes has to come first in botoes, as
// "SIM" does in the default list.
bool Pergunta(const std::string& texto, const std::string& titulo, std::vector<std::string> botoes) {
  return core::TExec::ShowMess(texto, titulo, botoes, core::MessPergunta) == 0;
}

// Members not passed here keep their defaults (2 decimal places, main panel, exact list match,
// empty number written as 0); callers change them on the returned value.
TCampoRegistro NovoCampo(std::string coluna, QString rotulo, TTipoCampo tipo, bool maiusculas) {
  TCampoRegistro campo;
  campo.Coluna = std::move(coluna);
  campo.Rotulo = std::move(rotulo);
  campo.Tipo = tipo;
  campo.Maiusculas = maiusculas;
  return campo;
}

// ---------------------------------------------------------------- screen

TFormCadRegistro::TFormCadRegistro(core::Tdm& dm, TDefinicaoRegistro definicao, QWidget* parent)
    : TFormNewCadPadrao(dm, parent), def_(std::move(definicao)) {
  // From here on the code reads def_: definicao was moved from in the initializer list.
  setWindowTitle(def_.Titulo);
  DefinirPesquisa(def_.Tabela, def_.Pesquisa, def_.Ordem);
  GridVales->DefinirColunas(def_.Grade);

  // The editors scroll when the screen is smaller than they need.
  auto* moldura = new QVBoxLayout(pnlCadastro);
  moldura->setContentsMargins(0, 0, 0, 0);
  auto* rolagem = new QScrollArea(pnlCadastro);
  rolagem->setObjectName("rolagemCadastro");
  // Lets the content widget grow with the scroll area; without it the editors would stay at their
  // own size in a larger window.
  rolagem->setWidgetResizable(true);
  rolagem->setFrameShape(QFrame::NoFrame);
  conteudo_ = new QWidget(rolagem);
  conteudo_->setObjectName("conteudoCadastro");
  rolagem->setWidget(conteudo_);
  moldura->addWidget(rolagem);
  // The editor that takes the focus (by Tab, a click, or a refusal that
  // points at it) is scrolled into view.
  focoVisivel_ = connect(qApp, &QApplication::focusChanged, rolagem, [rolagem, this](QWidget*, QWidget* agora) {
    if (agora && conteudo_->isAncestorOf(agora)) rolagem->ensureWidgetVisible(agora);
  });
  layoutCadastro_ = new QVBoxLayout(conteudo_);
  auto* principal = new QFormLayout();
  principal_ = principal;
  layoutCadastro_->addLayout(principal);
  // With a typed key there is no ID editor and EditID stays null, so code shared by both kinds of
  // screen tests it before use.
  if (!def_.ChaveDigitada) {
    EditID = new QLineEdit(conteudo_);
    EditID->setObjectName("EditID");
    ui::SomenteLeitura(EditID);
    EditID->setMaximumWidth(120);
    principal->addRow(QStringLiteral("ID"), EditID);
  }

  // Parallel to def_.Abas: the form at position i belongs to tab i, which is what a field's Aba
  // indexes.
  std::vector<QFormLayout*> abas;
  if (!def_.Abas.isEmpty()) {
    auto* botoes = new QHBoxLayout();
    pcCadastro = new QTabWidget(conteudo_);
    pcCadastro->setObjectName("pcCadastro");
    pcCadastro->tabBar()->hide();
    for (int i = 0; i < def_.Abas.size(); ++i) {
      auto* pagina = new QWidget(pcCadastro);
      pagina->setObjectName(QStringLiteral("Tab") + def_.Abas[i]);
      abas.push_back(new QFormLayout(pagina));
      pcCadastro->addTab(pagina, def_.Abas[i]);
      auto* botao = new QPushButton(def_.Abas[i], conteudo_);
      botao->setObjectName(QStringLiteral("btn") + def_.Abas[i]);
      // The tab headers are hidden: the button of the page shown stays pressed.
      botao->setCheckable(true);
      // Exclusive among the buttons of the same parent, conteudo_: pressing one releases the
      // others.
      botao->setAutoExclusive(true);
      botao->setStyleSheet(QStringLiteral("QPushButton:checked { font-weight: bold; background: #363636; color: white; }"));
      connect(botao, &QPushButton::clicked, this, [this, i] { MostrarAba(i); });
      botoes->addWidget(botao);
      botoesAbas_.push_back(botao);
    }
    botoes->addStretch(1);
    layoutCadastro_->addLayout(botoes);
    layoutCadastro_->addWidget(pcCadastro);
    // Keeps the buttons right when the page changes by code, as when a refused check calls
    // MostrarAba. It is connected after the pages were added, so it misses the selection of the
    // first page; that is why the first button is checked by hand below.
    connect(pcCadastro, &QTabWidget::currentChanged, this, [this](int aba) {
      if (aba >= 0 && aba < static_cast<int>(botoesAbas_.size())) botoesAbas_[static_cast<std::size_t>(aba)]->setChecked(true);
    });
    botoesAbas_.front()->setChecked(true);
  }

  for (const TCampoRegistro& campo : def_.Campos) {
    // A field whose Aba has no matching tab makes at() throw while the screen is being built, so a
    // wrong declaration shows at once.
    QFormLayout* destino = campo.Aba >= 0 ? abas.at(static_cast<std::size_t>(campo.Aba)) : principal;
    QWidget* pai = destino->parentWidget() ? destino->parentWidget() : conteudo_;
    QWidget* editor = NovoEditor(campo, pai);
    // Keyed by column: a second field with the same Coluna would replace the first one here, and
    // Editor could no longer reach it.
    editores_[campo.Coluna] = editor;
    // A check box carries its own caption.
    destino->addRow(campo.Tipo == TTipoCampo::Caixa ? QString() : campo.Rotulo, editor);
  }
}

TFormCadRegistro::~TFormCadRegistro() {
  // Not while the editors go away.
  disconnect(focoVisivel_);
}

// Builds the editor for the field's kind and names it. Without a declared Nome, a list over TIPO
// becomes "cbxTIPO", a check box over ATIVO "chkATIVO" and any other kind over VALOR "EditVALOR".
QWidget* TFormCadRegistro::NovoEditor(const TCampoRegistro& campo, QWidget* pai) {
  const char* prefixo = campo.Tipo == TTipoCampo::Lista ? "cbx" : campo.Tipo == TTipoCampo::Caixa ? "chk" : "Edit";
  const std::string nome = !campo.Nome.empty() ? campo.Nome : prefixo + campo.Coluna;
  QWidget* editor = nullptr;
  switch (campo.Tipo) {
    case TTipoCampo::Texto:
      editor = NovoTexto(pai, campo.Maiusculas);
      break;
    case TTipoCampo::Memo:
      editor = NovoMemo(pai, campo.Maiusculas);
      break;
    case TTipoCampo::Inteiro:
      editor = NovoInteiro(pai);
      break;
    case TTipoCampo::Decimal:
      editor = NovoDecimal(pai, campo.Decimais);
      break;
    case TTipoCampo::Lista:
      editor = NovaLista(pai, campo.Itens);
      break;
    case TTipoCampo::Caixa:
      editor = NovaCaixa(pai, campo.Rotulo);
      break;
    case TTipoCampo::Data:
      editor = NovaData(pai);
      break;
  }
  editor->setObjectName(QString::fromStdString(nome));
  return editor;
}

// An undeclared column is a programming error and throws, whereas Editor returns null for it. The
// reference points into def_.Campos.
const TCampoRegistro& TFormCadRegistro::Campo(const std::string& coluna) const {
  for (const TCampoRegistro& campo : def_.Campos)
    if (campo.Coluna == coluna) return campo;
  throw std::logic_error("campo não declarado: " + coluna);
}

QWidget* TFormCadRegistro::Editor(const std::string& coluna) const {
  auto it = editores_.find(coluna);
  return it == editores_.end() ? nullptr : it->second;
}
// Null when the column has no editor or when its editor is of another kind; the same holds for
// Lista.
QLineEdit* TFormCadRegistro::Linha(const std::string& coluna) const {
  return qobject_cast<QLineEdit*>(Editor(coluna));
}
QComboBox* TFormCadRegistro::Lista(const std::string& coluna) const {
  return qobject_cast<QComboBox*>(Editor(coluna));
}
QPushButton* TFormCadRegistro::BotaoAba(int aba) const {
  return botoesAbas_.at(static_cast<std::size_t>(aba));
}

// Does nothing without a tab set or with an index out of range, so callers may ask for tab 0 on a
// screen that has no tabs.
void TFormCadRegistro::MostrarAba(int aba) {
  if (pcCadastro && aba >= 0 && aba < pcCadastro->count()) pcCadastro->setCurrentIndex(aba);
}

// ---------------------------------------------------------------- values

rtl::Variant TFormCadRegistro::Valor(const std::string& coluna) const {
  // Throws for an undeclared column before any editor is touched.
  const TCampoRegistro& campo = Campo(coluna);
  QWidget* editor = Editor(coluna);
  switch (campo.Tipo) {
    case TTipoCampo::Texto:
    case TTipoCampo::Memo:
      return TextoDe(editor);
    case TTipoCampo::Inteiro:
      return InteiroDe(editor, campo.NuloSeVazio);
    case TTipoCampo::Decimal:
      return DecimalDe(editor, campo.NuloSeVazio);
    case TTipoCampo::Lista:
      // The code length cuts the item's text: with 1, "2. DIVISÃO" is written as "2"; with 0 the
      // whole text is written.
      return CodigoDaLista(qobject_cast<QComboBox*>(editor), campo.TamanhoCodigo);
    case TTipoCampo::Caixa:
      return MarcadoDe(editor) ? "S" : "N";
    case TTipoCampo::Data:
      return DataDe(editor);
  }
  return {};
}

// The reverse of Valor. A null value empties the editor, and LimpaCampos relies on that by passing
// {} for each field.
void TFormCadRegistro::Carregar(const std::string& coluna, const rtl::Variant& valor) {
  const TCampoRegistro& campo = Campo(coluna);
  QWidget* editor = Editor(coluna);
  switch (campo.Tipo) {
    case TTipoCampo::Texto:
    case TTipoCampo::Memo:
    case TTipoCampo::Inteiro:
      PorTexto(editor, valor.IsNull() ? std::string() : valor.AsString());
      break;
    case TTipoCampo::Decimal:
      PorDecimal(editor, valor, campo.Decimais);
      break;
    case TTipoCampo::Lista:
      SelecionarNaLista(qobject_cast<QComboBox*>(editor), valor, campo.TamanhoCodigo, campo.Carga);
      break;
    case TTipoCampo::Caixa:
      // Only an exact "S" ticks the box; null, "N" or anything else leaves it unticked.
      Marcar(editor, !valor.IsNull() && valor.AsString() == "S");
      break;
    case TTipoCampo::Data:
      PorData(editor, valor);
      break;
  }
}

// Declared fields first, then the screen's own values. The same reading serves as snapshot when an
// edit starts and as input when it is saved, so like is compared with like.
TColunasValores TFormCadRegistro::ValoresEditores() const {
  TColunasValores valores;
  for (const TCampoRegistro& campo : def_.Campos) valores.emplace_back(campo.Coluna, Valor(campo.Coluna));
  for (auto& proprio : ValoresDaTela()) valores.push_back(std::move(proprio));
  return valores;
}

bool TFormCadRegistro::Vazio(const TCampoRegistro& campo) const {
  QWidget* editor = Editor(campo.Coluna);
  switch (campo.Tipo) {
    case TTipoCampo::Texto:
    case TTipoCampo::Memo:
      return rtl::Trim(TextoDe(editor)).empty();
    case TTipoCampo::Inteiro:
    case TTipoCampo::Decimal: {
      // Asks for null on empty whatever the field's NuloSeVazio says, then treats null and 0
      // alike: a number editor left blank and one holding 0 both fail a required check.
      const rtl::Variant v = campo.Tipo == TTipoCampo::Inteiro ? InteiroDe(editor, true) : DecimalDe(editor, true);
      return v.IsNull() || v.AsFloat() == 0;
    }
    case TTipoCampo::Lista:
      return qobject_cast<QComboBox*>(editor)->currentIndex() < 0;
    case TTipoCampo::Caixa:
      return false;
    case TTipoCampo::Data:
      return DataDe(editor).IsNull();
  }
  return false;
}

// ---------------------------------------------------------------- pattern

void TFormCadRegistro::btnPesquisaClick() { Pesquisa(); }

// Also forgets the snapshot and the loaded key, so it has to run before CarregaCampos and never
// between loading and saving.
void TFormCadRegistro::LimpaCampos() {
  if (EditID) EditID->clear();
  for (const TCampoRegistro& campo : def_.Campos) Carregar(campo.Coluna, {});
  carregados_.clear();
  chaveCarregada_ = {};
}

// A declared column missing from the search row is skipped and keeps the cleared state. The key is
// read with FieldByName because the update cannot find its row without it.
void TFormCadRegistro::CarregaCampos() {
  if (EditID) EditID->setText(QString::fromStdString(SQLPesquisa.FieldByName(def_.Chave).AsString()));
  for (const TCampoRegistro& campo : def_.Campos)
    if (const db::TField* f = SQLPesquisa.FindField(campo.Coluna)) Carregar(campo.Coluna, f->Value());
  chaveCarregada_ = SQLPesquisa.FieldByName(def_.Chave).Value();
}

// Replaces the column's entry in the snapshot or adds one. Call it from DepoisDeCarregar: the
// snapshot is assigned just before that hook, and an earlier mark would be overwritten.
void TFormCadRegistro::MarcarCarregado(const std::string& coluna, const rtl::Variant& valor) {
  for (auto& [c, v] : carregados_)
    if (c == coluna) {
      v = valor;
      return;
    }
  carregados_.emplace_back(coluna, valor);
}

// vOperacao is set first because Gravar later chooses between insert and update by it, and the
// hook runs before the clearing, as its declaration promises.
void TFormCadRegistro::Ac_IncluirExecute() {
  vOperacao = "I";
  MostrarAba(0);
  PrepararInclusao();
  LimpaCampos();
  TFormNewCadPadrao::Ac_IncluirExecute();
}

void TFormCadRegistro::Ac_EditarExecute() {
  if (!SQLPesquisa.Active() || SQLPesquisa.IsEmpty()) {
    TFormNewCadPadrao::Ac_EditarExecute();  // refuses: nothing to edit
    return;
  }
  vOperacao = "E";
  MostrarAba(0);
  PrepararEdicao();
  LimpaCampos();
  CarregaCampos();
  // Taken from the editors and not from the row, so a value that merely looks different once
  // displayed, such as a rounded decimal, does not count as a change by the user.
  carregados_ = ValoresEditores();
  DepoisDeCarregar();
  TFormNewCadPadrao::Ac_EditarExecute();
}

bool TFormCadRegistro::DatasDigitadas() {
  for (const TCampoRegistro& campo : def_.Campos) {
    auto* linha = campo.Tipo == TTipoCampo::Data ? qobject_cast<QLineEdit*>(Editor(campo.Coluna)) : nullptr;
    std::optional<rtl::TDateTime> data;
    // Fields of other kinds have a null linha and are passed over; a date editor that DataParaAcao
    // accepts is passed over too.
    if (!linha || ui::DataParaAcao(*linha, data)) continue;
    if (campo.Aba >= 0) MostrarAba(campo.Aba);
    return false;
  }
  return true;
}

// Runs the date check, then the declared checks in their order, then ChecagemExtra, and stops at
// the first refusal. ChecagemExtra can therefore count on the required fields being filled.
bool TFormCadRegistro::Checar() {
  if (!DatasDigitadas()) return false;
  for (const TChecagem& checagem : def_.Checagens) {
    const TCampoRegistro& campo = Campo(checagem.Coluna);
    // Passes when the field is filled, or when the check has a condition and that condition says
    // it does not apply now.
    if (!Vazio(campo) || (checagem.Exigida && !checagem.Exigida())) continue;
    checagem.ComoErro ? Erro(checagem.Mensagem) : Aviso(checagem.Mensagem);
    // The tab is shown before the focus is set, so the editor is on the visible page when it
    // receives it.
    if (campo.Aba >= 0) MostrarAba(campo.Aba);
    Editor(campo.Coluna)->setFocus();
    return false;
  }
  return ChecagemExtra();
}

bool TFormCadRegistro::Gravar() {
  const TColunasValores valores = ValoresEditores();
  const bool inclusao = vOperacao == "I";
  // An insert takes all values; an update keeps only those that differ from the snapshot. Derived
  // values are added afterwards and so are written even when nothing else changed.
  TColunasValores colunas = inclusao ? valores : Alterados(valores, carregados_);
  for (auto& derivado : ValoresDerivados()) colunas.push_back(std::move(derivado));
  if (inclusao)
    for (auto& inicial : ValoresIniciais()) colunas.push_back(std::move(inicial));

  try {
    if (inclusao) {
      if (def_.ChaveDigitada) {
        Inserir(ComandoInserir(), def_.Tabela, colunas);
        // A typed key is already among the columns and nothing is returned, so a value left by an
        // earlier insert is dropped.
        UltimoID.reset();
      } else {
        UltimoID = InserirRetornando(ComandoInserir(), def_.Tabela, colunas, def_.Chave);
      }
      return true;
    }
    db::TQuery& alteracao = ComandoEditar();
    // Finds the row by its key as loaded: a typed key may have been changed in its editor. With
    // "CX" changed to "CXA", the SET carries "CXA" and the WHERE still says "CX".
    const rtl::Variant chave =
        def_.ChaveDigitada ? chaveCarregada_ : rtl::Variant(rtl::StrToInt(EditID->text().toStdString()));
    // Covers the key hook and the update together: if either throws, control goes to the catch
    // without reaching Commit.
    db::TTransaction transacao(alteracao.Connection().StatementConnection());
    if (def_.ChaveDigitada) {
      // The key is in colunas only if the user changed it, so the hook is not called for an
      // ordinary edit.
      for (const auto& [coluna, valor] : colunas)
        if (coluna == def_.Chave) AntesDeAlterarChave(chaveCarregada_, valor);
    }
    Alterar(alteracao, def_.Tabela, colunas, {{def_.Chave, chave}});
    transacao.Commit();
    return true;
  } catch (const std::exception& e) {
    const std::string texto = (inclusao ? def_.ErroInserir : def_.ErroEditar) + e.what();
    if (def_.ErroComoAviso)
      core::TExec::ShowMess(texto, "Erro", {"OK"}, core::MessAviso);
    else
      Erro(texto);
    return false;
  }
}

void TFormCadRegistro::Ac_SalvarExecute() {
  if (!Checar()) return;
  // Read up front, so the test at the end goes by the operation that was saved, whatever the calls
  // in between do to vOperacao.
  const bool inclusao = vOperacao == "I";
  if (!Gravar()) return;
  DepoisDeSalvar();
  MostrarPesquisa();
  Pesquisa();
  TFormNewCadPadrao::Ac_SalvarExecute();
  // Queued, so the dialog is accepted after this handler has returned. A screen with a typed key
  // leaves UltimoID empty and stays open.
  if (IncluirEFechar && inclusao && UltimoID) QMetaObject::invokeMethod(this, [this] { accept(); }, Qt::QueuedConnection);
}

void TFormCadRegistro::showEvent(QShowEvent* event) {
  TFormNewCadPadrao::showEvent(event);
  // A picker lists the registered rows at once: opened empty, it looked as
  // if nothing were registered and "Editar" refused the row the user saw before.
  if ((VTipo == "P" || def_.PesquisarAoAbrir) && !pesquisouAoAbrir_ && !event->spontaneous()) {
    // Set before searching, so that a later show of the same screen does not search again.
    pesquisouAoAbrir_ = true;
    Pesquisa();
  }
  if (!IncluirEFechar || incluiuAoAbrir_) return;
  // Set before the trigger for the same reason: a second show must not start another include.
  incluiuAoAbrir_ = true;
  Ac_Incluir->trigger();
}

std::optional<std::int64_t> IncluirNaTela(core::Tdm& dm, TFormCadRegistro& tela, const char* acao) {
  const core::TAcaoMenu* menu = core::AcaoMenu(acao);
  if (!menu || !core::PermitirFuncao(dm, menu->Tag, menu->Caption)) return std::nullopt;
  // Must be set before ShowModal, because showEvent reads it to start the include.
  tela.IncluirEFechar = true;
  if (ui::ShowModal(tela) != QDialog::Accepted) return std::nullopt;
  return tela.UltimoID;
}

}  // namespace registrations
