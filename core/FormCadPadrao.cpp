/*
 * Runs a record screen with two pages: a search list fed by SQLPesquisa and an entry page for the
 * row held in dsDados. Moving through the list notifies this screen as a listener, which reopens
 * the table filtered to the key of the chosen row; the table's own notices then refresh the bound
 * editors and the enabled actions. Typed values stay in the editors until a save copies them to
 * the fields just before Post. The search needs DefinirPesquisa first, and editors take part once
 * passed to VincularCampo. The filter the table arrived with is kept and put back at the end.
 */
#include "core/FormCadPadrao.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/Exec.h"
#include "core/GridDados.h"
#include "core/dm.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/TitleBar.h"

namespace core {

namespace {

constexpr char16_t kEsc = 27;
// Sets the parameters for the chosen key apart from names that the table's own filter may already
// use.
constexpr const char* kPrefixoChave = "CADPADRAO_";
const QColor kCorBloqueado(192, 192, 192);

QString Q(const std::string& texto) { return QString::fromStdString(texto); }

// Texts of an editor for a field: a null reads as empty.
void Mostrar(QWidget* editor, const db::TField* campo) {
  // In Browse an empty table has no row to show. In another state, such as Insert, a row is being
  // built, so its values are shown without asking IsEmpty.
  const bool temValor = campo && campo->DataSet().Active() &&
                        (campo->DataSet().State() != db::TDataSetState::Browse || !campo->DataSet().IsEmpty());
  if (auto* texto = qobject_cast<QLineEdit*>(editor)) {
    const QString valor = temValor ? Q(campo->DisplayText()) : QString();
    // Setting the text moves the cursor to the end and clears the undo history, so an unchanged
    // text is left alone.
    if (texto->text() != valor) texto->setText(valor);
  } else if (auto* marca = qobject_cast<QCheckBox*>(editor)) {
    // Any value other than S, null included, shows as unticked.
    marca->setChecked(temValor && campo->AsString() == "S");
  }
}

void Gravar(QWidget* editor, db::TField& campo) {
  if (auto* texto = qobject_cast<QLineEdit*>(editor)) {
    const std::string valor = texto->text().toStdString();
    // An empty editor leaves a number or date empty, not 0.
    if (valor.empty() && campo.DataType() != db::TFieldType::String &&
        campo.DataType() != db::TFieldType::Memo)
      campo.Clear();
    else
      campo.SetAsString(valor);
  } else if (auto* marca = qobject_cast<QCheckBox*>(editor)) {
    // The box cannot tell null from N, so a field that was null is stored as N after a save.
    campo.SetAsString(marca->isChecked() ? "S" : "N");
  }
}

}  // namespace

TFormCadPadrao::TFormCadPadrao(Tdm& dm, db::TTable& dados, QWidget* parent)
    : TFormPadrao(dm, parent), dsDados(dados), SQLPesquisa(dm.RESTDataBase, "SQLPesquisa") {
  setObjectName("FormCadPadrao");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  resize(900, 600);

  // The actions must exist before the pages, whose buttons are made from these pointers.
  Ac_Incluir = NovaAcao("Ac_Incluir", QStringLiteral("Incluir"), Qt::Key_F2);
  Ac_Excluir = NovaAcao("Ac_Excluir", QStringLiteral("Excluir"), Qt::Key_F3);
  Ac_Editar = NovaAcao("Ac_Editar", QStringLiteral("Editar"), Qt::Key_F4);
  Ac_Visualizar = NovaAcao("Ac_Visualizar", QStringLiteral("Visualizar"), Qt::Key_F5);
  Ac_Imprimir = NovaAcao("Ac_Imprimir", QStringLiteral("Imprimir"), Qt::Key_F6);
  Ac_Salvar = NovaAcao("Ac_Salvar", QStringLiteral("Salvar"), QKeySequence(Qt::CTRL | Qt::Key_S));
  Ac_Cancelar = NovaAcao("Ac_Cancelar", QStringLiteral("Cancelar"), {});
  Ac_Fechar = NovaAcao("Ac_Fechar", QStringLiteral("Fechar"), {});
  Ac_Primeiro = NovaAcao("Ac_Primeiro", QStringLiteral("|<"), {});
  Ac_Anterior = NovaAcao("Ac_Anterior", QStringLiteral("<"), {});
  Ac_Proximo = NovaAcao("Ac_Proximo", QStringLiteral(">"), {});
  Ac_Ultimo = NovaAcao("Ac_Ultimo", QStringLiteral(">|"), {});
  Ac_Incluir->OnExecute = [this](TAction&) { Ac_IncluirExecute(); };
  Ac_Editar->OnExecute = [this](TAction&) { Ac_EditarExecute(); };
  Ac_Excluir->OnExecute = [this](TAction&) { Ac_ExcluirExecute(); };
  Ac_Visualizar->OnExecute = [this](TAction&) { Ac_VisualizarExecute(); };
  Ac_Imprimir->OnExecute = [this](TAction&) { Ac_ImprimirExecute(); };
  Ac_Salvar->OnExecute = [this](TAction&) { Ac_SalvarExecute(); };
  Ac_Cancelar->OnExecute = [this](TAction&) { Ac_CancelarExecute(); };
  Ac_Fechar->OnExecute = [this](TAction&) { Ac_FecharExecute(); };
  // Makes one handler per direction from a pointer to the dataset's move method. Before the first
  // search the query is closed, and the buttons then do nothing.
  auto navegar = [this](void (db::TDataSet::*mover)()) {
    return [this, mover](TAction&) {
      if (SQLPesquisa.Active()) (SQLPesquisa.*mover)();
    };
  };
  Ac_Primeiro->OnExecute = navegar(&db::TDataSet::First);
  Ac_Anterior->OnExecute = navegar(&db::TDataSet::Prior);
  Ac_Proximo->OnExecute = navegar(&db::TDataSet::Next);
  Ac_Ultimo->OnExecute = navegar(&db::TDataSet::Last);
  Ac_Excluir->SetVisivel(false);
  Ac_Visualizar->SetVisivel(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  auto* titulo = new ui::TitleBar(this);
  LabelTitulo = titulo->findChild<QLabel*>("LabelCaption");
  btnFechar = titulo->AddButton(QStringLiteral("X"), "btnFechar");
  connect(btnFechar, &QToolButton::clicked, this, [this] { Ac_FecharExecute(); });
  layout->addWidget(titulo);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  tsCadastro = NovaPaginaCadastro();
  tsPesquisa = NovaPaginaPesquisa();
  PageControl1->addTab(tsCadastro, QStringLiteral("Cadastro"));
  PageControl1->addTab(tsPesquisa, QStringLiteral("Pesquisa"));
  // With the tab bar hidden, the user changes page only through the actions, which keep the page
  // in step with the editing state.
  PageControl1->tabBar()->hide();
  layout->addWidget(PageControl1, 1);

  MontarRelatorio();
  // Listening starts after the pages are built, because a notice goes straight to the editors and
  // action pointers.
  dsDados.AddListener(this);
  SQLPesquisa.AddListener(this);
  FormCreate();
}

TFormCadPadrao::~TFormCadPadrao() {
  // Listening ends first, so that the closing and reopening below do not call back into a screen
  // being destroyed.
  SQLPesquisa.RemoveListener(this);
  dsDados.RemoveListener(this);
  // The table belongs to a data module: it leaves this screen with the rows
  // it came with, not narrowed to the last chosen one.
  if (dsDados.FilterSQL() == vOldsql) return;
  // An exception leaving a destructor would end the program, so a failure to reopen is absorbed
  // here.
  try {
    const bool aberta = dsDados.Active();
    // A pending edit is dropped before the table closes; whether the table was open is remembered
    // so that a closed one stays closed.
    if (aberta && Editando()) dsDados.Cancel();
    dsDados.Close();
    dsDados.SetFilterSQL(vOldsql);
    if (aberta) dsDados.Open();
  } catch (const std::exception&) {
    // The table stays closed; its next user opens it again.
  }
}

TAction* TFormCadPadrao::NovaAcao(const char* nome, const QString& caption,
                                  const QKeySequence& atalho) {
  // A plain action list: these actions are never registered as functions.
  auto* acao = new TAction(caption, 0, 0, this);
  acao->setObjectName(QString::fromUtf8(nome));
  acao->setShortcut(atalho);
  acao->setShortcutContext(Qt::WindowShortcut);
  // Qt honours a shortcut only for an action that belongs to a widget. Adding it to the form ties
  // it to the window, not just to a button that may sit on the hidden page.
  addAction(acao);
  return acao;
}

QToolButton* TFormCadPadrao::NovoBotao(QWidget* pai, TAction* acao) {
  auto* botao = new QToolButton(pai);
  botao->setObjectName(QStringLiteral("btn") + acao->objectName());
  botao->setDefaultAction(acao);
  botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
  botao->setMinimumHeight(30);
  botao->setCursor(Qt::PointingHandCursor);
  botao->setVisible(acao->Visivel());
  // The line above sets the starting visibility; this connection passes on later changes, so
  // showing or hiding the action is enough.
  connect(acao, &TAction::VisivelMudou, botao, &QWidget::setVisible);
  return botao;
}

QWidget* TFormCadPadrao::NovaPaginaCadastro() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("tsCadastro");
  auto* layout = new QVBoxLayout(pagina);
  pnlCadastro = new QWidget(pagina);
  // This panel is left empty here; editors placed on it load and save with the record once they
  // are bound.
  pnlCadastro->setObjectName("pnlCadastro");
  layout->addWidget(pnlCadastro, 1);
  auto* botoes = new QHBoxLayout();
  botoes->addStretch();
  for (TAction* acao : {Ac_Salvar, Ac_Cancelar}) {
    QToolButton* botao = NovoBotao(pagina, acao);
    botao->setMinimumWidth(120);
    botoes->addWidget(botao);
  }
  layout->addLayout(botoes);
  return pagina;
}

QWidget* TFormCadPadrao::NovaPaginaPesquisa() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("tsPesquisa");
  auto* corpo = new QHBoxLayout(pagina);

  auto* esquerda = new QVBoxLayout();
  auto* busca = new QHBoxLayout();
  cbxLinhas = new QComboBox(pagina);
  cbxLinhas->setObjectName("cbxLinhas");
  // Pesquisa passes the position in this list, not the number shown, so the items must keep the
  // order of kLinhas.
  for (int linhas : TPesquisaCadastro::kLinhas) cbxLinhas->addItem(QString::number(linhas));
  // Chosen before the change signal is connected further down, so building the page does not start
  // a search.
  cbxLinhas->setCurrentIndex(0);
  cbxPesquisa = new QComboBox(pagina);
  cbxPesquisa->setObjectName("cbxPesquisa");
  EditPesquisa = new QLineEdit(pagina);
  EditPesquisa->setObjectName("EditPesquisa");
  btnPesquisa = new QToolButton(pagina);
  btnPesquisa->setObjectName("btnPesquisa");
  btnPesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  btnPesquisa->setToolTip(QStringLiteral("Efetuar Pesquisa"));
  busca->addWidget(cbxLinhas);
  busca->addWidget(cbxPesquisa);
  busca->addWidget(EditPesquisa, 1);
  busca->addWidget(btnPesquisa);
  for (TAction* acao : {Ac_Primeiro, Ac_Anterior, Ac_Proximo, Ac_Ultimo})
    busca->addWidget(NovoBotao(pagina, acao));
  esquerda->addLayout(busca);
  dsGridPesquisa = new ui::TDataSetModel(&SQLPesquisa, this);
  GridPesquisa = new TGridDados(dsGridPesquisa, "GridPesquisa", pagina);
  esquerda->addWidget(GridPesquisa, 1);
  corpo->addLayout(esquerda, 1);

  auto* ferramentas = new QVBoxLayout();
  for (TAction* acao : {Ac_Incluir, Ac_Editar, Ac_Excluir, Ac_Imprimir, Ac_Visualizar})
    ferramentas->addWidget(NovoBotao(pagina, acao));
  ferramentas->addStretch();
  ferramentas->addWidget(NovoBotao(pagina, Ac_Fechar));
  corpo->addLayout(ferramentas);

  connect(EditPesquisa, &QLineEdit::textChanged, this, [this](const QString& texto) {
    const QString maiusculo = texto.toUpper();
    // Setting the text below raises textChanged again; the second pass finds the text already in
    // capitals and stops here.
    if (maiusculo == texto) return;
    // setText moves the cursor to the end, which would disturb typing in the middle of a word, so
    // the position is put back.
    const int cursor = EditPesquisa->cursorPosition();
    EditPesquisa->setText(maiusculo);
    EditPesquisa->setCursorPosition(cursor);
  });
  connect(EditPesquisa, &QLineEdit::returnPressed, btnPesquisa, &QToolButton::click);
  connect(btnPesquisa, &QToolButton::clicked, this, [this] { btnPesquisaClick(); });
  // Enter and a new row count both go through the button's click, so a search has a single entry
  // point.
  connect(cbxLinhas, &QComboBox::currentIndexChanged, btnPesquisa, &QToolButton::click);
  return pagina;
}

void TFormCadPadrao::MontarRelatorio() {
  Relatorio.Name = "Relatorio";
  // The report reads dsDados and not the search list, so after a choice in the list it covers the
  // rows with that key.
  Relatorio.AddDataSet("dsDados", std::make_unique<report::TDataSetSource>(dsDados));
  Relatorio.Title.Height = 22;
  relatorioLogo_ = &Relatorio.Title.AddPicture({0, 0, 40, 20});
  relatorioLogo_->Name = "RelatorioLogo";
  // The text starts at 45, clear of the logo that is 40 wide, and its 145 brings it to 190, the
  // width of the rules. The pointer is kept because the text is filled in at printing time.
  relatorioTitulo_ = &Relatorio.Title.AddText({45, 5, 145, 10}, "");
  relatorioTitulo_->Name = "RelatorioTitulo";
  relatorioTitulo_->Font.Size = 14;
  relatorioTitulo_->Font.Bold = true;
  Relatorio.Title.AddLine({0, 21, 190, 0});
  Relatorio.AddSection("dsDados");
  Relatorio.PageFooter.Height = 6;
  Relatorio.PageFooter.AddLine({0, 0, 190, 0});
  Relatorio.PageFooter.AddExpression({0, 1, 95, 5}, "FormatDateTime('dd/mm/yyyy hh:nn:ss', Now())");
  auto& pagina = Relatorio.PageFooter.AddExpression({95, 1, 95, 5},
                                                    "'Página ' + Page() + ' de ' + TotalPages()");
  pagina.HAlign = report::THAlign::Right;
}

// ---------------------------------------------------------------- screen

void TFormCadPadrao::FormCreate() {
  // The form may have no focused widget yet; the pointer is then null, which the insert and edit
  // actions test before use.
  FSetfocus = focusWidget();
  const std::string logo = rtl::PathJoin(dm_.vCaminho, "Logo.jpg");
  // With an error code the check does not throw; when the logo is not found, the picture simply
  // has no file name.
  std::error_code erro;
  if (std::filesystem::exists(logo, erro)) relatorioLogo_->FileName = logo;
  // Must be taken before the first choice narrows the table: later filters are built on this text,
  // and the destructor restores it.
  vOldsql = dsDados.FilterSQL();
}

void TFormCadPadrao::FormShow() {
  LabelTitulo->setText(windowTitle());
  PageControl1->tabBar()->hide();
  PageControl1->setCurrentWidget(tsPesquisa);
  FPerfil = dm_.xPerfil;
  TFormPadrao::FormShow();
  // Sets the actions and locks for the table's present state without waiting for a dataset notice.
  dsDadosDataChange();
}

void TFormCadPadrao::FormKeyPress(QChar& Key) {
  if (Key != QChar(kEsc)) return;
  // The key is cleared in both cases below, so Escape is used up here.
  Key = QChar();
  if (Editando()) {
    TExec::ShowMess("Por favor. Confirme os dados antes de fechar.", "Aviso", {"OK"}, MessAviso);
    return;
  }
  close();
}

void TFormCadPadrao::closeEvent(QCloseEvent* event) {
  // This check also covers closing by the title button, by Ac_Fechar or by the window system, none
  // of which pass through the key handler. Ignoring the event keeps the window open.
  if (Editando()) {
    TExec::ShowMess("Favor salvar ou cancelar este cadastro.", "Aviso", {"OK"}, MessAviso);
    event->ignore();
    return;
  }
  TFormPadrao::closeEvent(event);
}

bool TFormCadPadrao::Editando() const {
  return dsDados.State() == db::TDataSetState::Edit || dsDados.State() == db::TDataSetState::Insert;
}

void TFormCadPadrao::dsDadosDataChange() {
  const bool edicao = Editando();
  Ac_Salvar->setEnabled(edicao);
  Ac_Cancelar->setEnabled(edicao);
  Ac_Incluir->setEnabled(!edicao);
  Ac_Editar->setEnabled(!edicao);
  Ac_Excluir->setEnabled(!edicao);
  // Controle takes true as locked, hence the negation. It touches only widgets tagged kTagEdicao,
  // so the search controls need a different tag to stay usable.
  TExec::Controle(!edicao, this, kTagEdicao, edicao ? QColor(Qt::white) : kCorBloqueado);
}

// ---------------------------------------------------------------- bound editors

void TFormCadPadrao::VincularCampo(QLineEdit* editor, const std::string& campo) {
  vinculos_.push_back({editor, campo});
  // The value is shown at once, since the table may already be open and send no further notice. A
  // field that is not found shows as empty.
  Mostrar(editor, dsDados.FindField(campo));
}

void TFormCadPadrao::VincularCampo(QCheckBox* editor, const std::string& campo) {
  vinculos_.push_back({editor, campo});
  Mostrar(editor, dsDados.FindField(campo));
}

void TFormCadPadrao::MostrarVinculos() {
  for (const TVinculo& vinculo : vinculos_)
    if (vinculo.Editor) Mostrar(vinculo.Editor, dsDados.FindField(vinculo.Campo));
}

void TFormCadPadrao::GravarVinculos() {
  for (const TVinculo& vinculo : vinculos_)
    if (vinculo.Editor) Gravar(vinculo.Editor, dsDados.FieldByName(vinculo.Campo));
}

// ---------------------------------------------------------------- listeners

void TFormCadPadrao::RowsReset(db::TDataSet& dataSet) {
  // A new search result has a new current row, so the table is narrowed again; the editors then
  // follow from the notices of the table itself.
  if (&dataSet == &SQLPesquisa) return RestringirAoEscolhido();
  MostrarVinculos();
  dsDadosDataChange();
}

void TFormCadPadrao::RowChanged(db::TDataSet& dataSet, int) {
  if (&dataSet == &dsDados) MostrarVinculos();
}

void TFormCadPadrao::CurrentRowChanged(db::TDataSet& dataSet) {
  if (&dataSet == &SQLPesquisa) return RestringirAoEscolhido();
  MostrarVinculos();
}

void TFormCadPadrao::StateChanged(db::TDataSet& dataSet) {
  if (&dataSet != &dsDados) return;
  MostrarVinculos();
  dsDadosDataChange();
}

void TFormCadPadrao::FieldChanged(db::TDataSet& dataSet, db::TField& field) {
  // A value set by code (defaults of a new row) shows in its editor.
  if (&dataSet != &dsDados) return;
  // Only the editor of the changed field is refreshed. While a save copies the editors one by one,
  // the others still hold typed text that a full refresh would overwrite with old values.
  for (const TVinculo& vinculo : vinculos_)
    if (vinculo.Editor && rtl::SameText(vinculo.Campo, field.FieldName())) Mostrar(vinculo.Editor, &field);
}

void TFormCadPadrao::RestringirAoEscolhido() {
  // Never while the table holds unsaved changes: reopening it would drop them.
  if (restringindo_ || Editando() || !SQLPesquisa.Active() || dsDados.KeyFields().empty()) return;
  std::vector<std::string> chaves = rtl::Split(dsDados.KeyFields(), ';');
  // The brackets keep an OR in the original filter from loosening the key condition. With the
  // filter TIPO = 1 and the keys A;B the result is (TIPO = 1) AND A = :CADPADRAO_A AND B =
  // :CADPADRAO_B.
  std::string condicao = vOldsql.empty() ? std::string() : "(" + vOldsql + ")";
  for (std::string& chave : chaves) {
    chave = rtl::Trim(chave);
    if (!condicao.empty()) condicao += " AND ";
    condicao += chave + " = :" + kPrefixoChave + chave;
  }
  // Held through the reopening and the error box, so a list notice that arrives meanwhile does not
  // start a second reopening inside this one.
  restringindo_ = true;
  try {
    dsDados.Close();
    dsDados.SetFilterSQL(condicao);
    // No row chosen (an empty search) leaves the table empty.
    for (const std::string& chave : chaves) {
      // An SQL comparison with null is true for no row. A key column missing from the search
      // result has the same effect as an empty search, so the search must select all key fields.
      const db::TField* valor = SQLPesquisa.IsEmpty() ? nullptr : SQLPesquisa.FindField(chave);
      dsDados.ParamByName(kPrefixoChave + chave).SetValue(valor ? valor->Value() : rtl::Variant());
    }
    dsDados.Open();
  } catch (const std::exception& e) {
    // Reported here and not passed on, since this runs inside a dataset notice. The table may be
    // left closed until another row is chosen.
    TExec::ShowMess(std::string("Não foi possivel Fazer a Consulta ") + e.what(), "Erro", {"OK"},
                    MessError);
  }
  // Reached after success and after a reported failure alike; left set, the flag would make later
  // choices in the list have no effect.
  restringindo_ = false;
}

// ---------------------------------------------------------------- search

void TFormCadPadrao::DefinirPesquisa(std::string tabela, std::vector<TCampoPesquisa> campos,
                                     std::string ordem) {
  pesquisa_.Definir(std::move(tabela), std::move(campos), std::move(ordem));
  cbxPesquisa->clear();
  // The titles go in the order of Campos, because the search receives the chosen position and not
  // the title. Without fields the selection is -1.
  for (const TCampoPesquisa& campo : pesquisa_.Campos()) cbxPesquisa->addItem(Q(campo.Titulo));
  cbxPesquisa->setCurrentIndex(pesquisa_.Campos().empty() ? -1 : 0);
}

void TFormCadPadrao::btnPesquisaClick() { Pesquisa(); }

void TFormCadPadrao::Pesquisa() {
  // A false result means the search was not carried out as asked, and the focus returns to the
  // search text.
  if (!pesquisa_.Pesquisar(SQLPesquisa, cbxLinhas->currentIndex(), cbxPesquisa->currentIndex(),
                           EditPesquisa->text().toStdString()))
    EditPesquisa->setFocus();
}

// ---------------------------------------------------------------- actions

void TFormCadPadrao::Ac_IncluirExecute() {
  if (FSetfocus) FSetfocus->setFocus();
  // The change of state reaches StateChanged, which unlocks the editors and enables Salvar and
  // Cancelar.
  dsDados.Insert();
  PageControl1->setCurrentWidget(tsCadastro);
}

void TFormCadPadrao::Ac_EditarExecute() {
  if (FSetfocus) FSetfocus->setFocus();
  dsDados.Edit();
  PageControl1->setCurrentWidget(tsCadastro);
}

void TFormCadPadrao::Ac_SalvarExecute() {
  // An empty table is not put into insert by a save.
  if (!Editando() && !dsDados.IsEmpty()) dsDados.Edit();
  if (Editando()) {
    // The editors must be copied before Post, as typing alone does not reach the fields. If either
    // call throws, the lines below are skipped and the entry page stays in view.
    GravarVinculos();
    dsDados.Post();
  }
  PageControl1->setCurrentWidget(tsPesquisa);
  // Searching again brings the saved values into the list. It has to follow Post, because the
  // table is not narrowed to a row while an edit is pending.
  btnPesquisa->click();
}

void TFormCadPadrao::Ac_CancelarExecute() {
  // Only index 0, the first button, confirms; closing the box without a button returns another
  // value and keeps the edit.
  if (TExec::ShowMess("Deseja realmente cancelar e retornar a tela anterior?", "Pergunta",
                      {"SIM", "NÃO"}, MessPergunta) != 0)
    return;
  dsDados.Cancel();
  PageControl1->setCurrentWidget(tsPesquisa);
}

void TFormCadPadrao::Ac_ExcluirExecute() {
  if (TExec::ShowMess("Deseja Excluir este Registro", "Excluíndo...", {"Sim", "Não"},
                      MessAtencao) != 0)
    return;
  // Deletes the current row of dsDados, which the choice in the list has narrowed to its key, and
  // not a row of the list.
  dsDados.Delete();
  // The list would still offer the deleted row.
  btnPesquisa->click();
}

void TFormCadPadrao::Ac_ImprimirExecute() {
  if (!dsDados.Active() || dsDados.IsEmpty()) {
    TExec::ShowMess(
        "Não existem dados para impressão.\nEntre em contato com o Administrador do Sistema",
        "Informação", {"OK"}, MessAviso);
    return;
  }
  // The window title is read at printing time, so a title set after construction still heads the
  // page and names the document.
  relatorioTitulo_->Text = windowTitle().toStdString();
  report::TOutputRequest saida;
  saida.Kind = report::TOutputKind::Screen;
  saida.Info.Title = relatorioTitulo_->Text;
  saida.Print.DocumentName = relatorioTitulo_->Text;
  report::SendReport(Relatorio, saida);
}

void TFormCadPadrao::Ac_FecharExecute() { close(); }

}  // namespace core
