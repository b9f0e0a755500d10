/*
 * Gives registration screens a common frame: a search page with a grid over SQLPesquisa and an
 * edit page, held in a tab widget whose tabs are hidden. Actions move between the two pages, and a
 * change of page runs PaginaMudou, which enables only the actions of the page in view.
 * DefinirPesquisa fills the field list from which Pesquisa later takes the chosen index. The edit
 * page is left by MostrarPesquisa, not by closing, since closeEvent refuses while it is open.
 */
#include "core/FormNewCadPadrao.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/Exec.h"
#include "core/FormSplash.h"
#include "core/GridDados.h"
#include "core/dm.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/TitleBar.h"

namespace core {

namespace {

constexpr char16_t kEsc = 27;
const QColor kCinzaZebra(240, 240, 240);

// Falls back to the given colour when the text does not convert to a valid one, so the grids and
// the strip below the list can still be painted without configured colours.
QColor CorOu(const std::string& texto, const QColor& padrao) {
  const QColor cor = CorDeInteiro(texto);
  return cor.isValid() ? cor : padrao;
}

// The zebra rows follow the record number (the model row + 1), not the row
// on the screen, so they stay put while the grid scrolls.
class TPintorCelula : public QStyledItemDelegate {
public:
  TPintorCelula(QColor base, QColor texto, QObject* parent)
      : QStyledItemDelegate(parent), base_(base), texto_(texto) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The option arrives const and is shared with the view, so the changes to state, palette and
    // font are made on a copy.
    QStyleOptionViewItem opcao(option);
    const bool selecionada = opcao.state & QStyle::State_Selected;
    QColor fundo = opcao.palette.color(QPalette::Base);
    // Selection wins over the zebra. Model row 1 is record 2, (1 + 1) % 2 is 0, so it is grey,
    // while row 0 stays on the base colour.
    if (selecionada) fundo = base_;
    else if ((index.row() + 1) % 2 == 0) fundo = kCinzaZebra;
    painter->fillRect(opcao.rect, fundo);

    // With the background already filled, the selected and focus flags are cleared; otherwise the
    // style would paint its own highlight over the fill and add a focus frame. The text colour and
    // the bold font then have to mark the selection by hand.
    opcao.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opcao.palette.setColor(QPalette::Text, selecionada ? texto_ : QColor(Qt::black));
    if (selecionada) opcao.font.setBold(true);
    QStyledItemDelegate::paint(painter, opcao, index);

    // Column lines only, no row lines.
    painter->save();
    painter->setPen(QColor(200, 200, 200));
    painter->drawLine(opcao.rect.topRight(), opcao.rect.bottomRight());
    painter->restore();
  }

private:
  QColor base_, texto_;
};

}  // namespace

TFormNewCadPadrao::TFormNewCadPadrao(Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), SQLPesquisa(dm.RESTDataBase, "SQLPesquisa") {
  setObjectName("FormNewCadPadrao");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  resize(900, 600);

  // The actions must exist before the pages are built, because NovaPaginaPesquisa and
  // NovaPaginaCadastro hand them to NovoBotao.
  Ac_Incluir = NovaAcao("Ac_Incluir", QStringLiteral("Incluir"), Qt::Key_F2);
  Ac_Excluir = NovaAcao("Ac_Excluir", QStringLiteral("Excluir"), Qt::Key_F3);
  Ac_Editar = NovaAcao("Ac_Editar", QStringLiteral("Editar"), Qt::Key_F4);
  Ac_Visualizar = NovaAcao("Ac_Visualizar", QStringLiteral("Visualizar"), Qt::Key_F5);
  Ac_Imprimir = NovaAcao("Ac_Imprimir", QStringLiteral("Imprimir"), Qt::Key_F6);
  Ac_Salvar = NovaAcao("Ac_Salvar", QStringLiteral("Salvar"), QKeySequence(Qt::CTRL | Qt::Key_S));
  Ac_Cancelar = NovaAcao("Ac_Cancelar", QStringLiteral("Cancelar"), {});
  Ac_Fechar = NovaAcao("Ac_Fechar", QStringLiteral("Fechar"), {});
  Ac_Incluir->OnExecute = [this](TAction&) { Ac_IncluirExecute(); };
  Ac_Editar->OnExecute = [this](TAction&) { Ac_EditarExecute(); };
  Ac_Excluir->OnExecute = [this](TAction&) { Ac_ExcluirExecute(); };
  Ac_Visualizar->OnExecute = [this](TAction&) { Ac_VisualizarExecute(); };
  Ac_Imprimir->OnExecute = [this](TAction&) { Ac_ImprimirExecute(); };
  Ac_Salvar->OnExecute = [this](TAction&) { Ac_SalvarExecute(); };
  Ac_Cancelar->OnExecute = [this](TAction&) { Ac_CancelarExecute(); };
  Ac_Fechar->OnExecute = [this](TAction&) { Ac_FecharExecute(); };
  // These three start hidden. Their buttons read Visivel when they are made and follow
  // VisivelMudou afterwards, so calling SetVisivel(true) on the action is enough to bring a button
  // back.
  Ac_Excluir->SetVisivel(false);
  Ac_Visualizar->SetVisivel(false);
  Ac_Imprimir->SetVisivel(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  auto* titulo = new ui::TitleBar(this);
  LabelTitulo = titulo->findChild<QLabel*>("LabelCaption");
  btnFechar = titulo->AddButton(QStringLiteral("X"), "btnFechar");
  // The X button is not tied to the Ac_Fechar action, only to its method, which is why its enabled
  // state is switched separately throughout this class.
  connect(btnFechar, &QToolButton::clicked, this, [this] { Ac_FecharExecute(); });
  layout->addWidget(titulo);

  PC = new QTabWidget(this);
  PC->setObjectName("PC");
  PC->tabBar()->hide();
  tbQuery = NovaPaginaPesquisa();
  tbCrud = NovaPaginaCadastro();
  PC->addTab(tbQuery, QStringLiteral("Pesquisa"));
  PC->addTab(tbCrud, QStringLiteral("Cadastro"));
  layout->addWidget(PC, 1);
  connect(PC, &QTabWidget::currentChanged, this, [this] { PaginaMudou(); });
  // The first addTab chose the current page before the signal was connected, so the starting state
  // of the actions is set by this direct call.
  PaginaMudou();
}

TFormNewCadPadrao::~TFormNewCadPadrao() = default;

TAction* TFormNewCadPadrao::NovaAcao(const char* nome, const QString& caption,
                                     const QKeySequence& atalho) {
  // A plain action list: these actions are never registered as functions.
  auto* acao = new TAction(caption, 0, 0, this);
  acao->setObjectName(QString::fromUtf8(nome));
  acao->setShortcut(atalho);
  acao->setShortcutContext(Qt::WindowShortcut);
  // Adding the action to the dialog itself ties its shortcut to the window, independent of the
  // button that shows it. An empty key sequence simply leaves the action without a shortcut.
  addAction(acao);
  return acao;
}

QToolButton* TFormNewCadPadrao::NovoBotao(QWidget* pai, TAction* acao) {
  auto* botao = new QToolButton(pai);
  botao->setObjectName(QStringLiteral("btn") + acao->objectName());
  // The default action supplies the text, the enabled state and the click, so PaginaMudou needs to
  // switch only the action. Visibility is not carried over by a tool button, hence the explicit
  // copy and the connection below.
  botao->setDefaultAction(acao);
  botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
  botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  botao->setMinimumHeight(32);
  botao->setCursor(Qt::PointingHandCursor);
  botao->setVisible(acao->Visivel());
  connect(acao, &TAction::VisivelMudou, botao, &QWidget::setVisible);
  return botao;
}

QWidget* TFormNewCadPadrao::NovaPaginaPesquisa() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("tbQuery");
  auto* corpo = new QHBoxLayout(pagina);

  auto* esquerda = new QVBoxLayout();
  auto* busca = new QHBoxLayout();
  cbxLinhas = new QComboBox(pagina);
  cbxLinhas->setObjectName("cbxLinhas");
  // The items keep the order of kLinhas, because Pesquisa passes on the chosen index and not the
  // number shown.
  for (int linhas : TPesquisaCadastro::kLinhas) cbxLinhas->addItem(QString::number(linhas));
  cbxLinhas->setCurrentIndex(0);
  cbxPesquisa = new QComboBox(pagina);
  cbxPesquisa->setObjectName("cbxPesquisa");
  EditPesquisa = new QLineEdit(pagina);
  EditPesquisa->setObjectName("EditPesquisa");
  EditPesquisa->setPlaceholderText(QStringLiteral("Digite Sua Pesquisa Aqui"));
  EditPesquisa->setToolTip(EditPesquisa->placeholderText());
  btnPesquisa = new QToolButton(pagina);
  btnPesquisa->setObjectName("btnPesquisa");
  btnPesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  btnPesquisa->setToolTip(QStringLiteral("Pesquisar"));
  busca->addWidget(cbxLinhas);
  busca->addWidget(cbxPesquisa);
  busca->addWidget(EditPesquisa, 1);
  busca->addWidget(btnPesquisa);
  esquerda->addLayout(busca);

  // The model stands between the query and the grid: the grid shows what SQLPesquisa holds, and
  // moving to a row of the model moves the query's cursor.
  dsGridPesquisa = new ui::TDataSetModel(&SQLPesquisa, this);
  GridVales = new TGridDados(dsGridPesquisa, "GridVales", pagina);
  esquerda->addWidget(GridVales, 1);
  pnlBaixoLista = new QFrame(pagina);
  pnlBaixoLista->setObjectName("pnlBaixoLista");
  pnlBaixoLista->setFixedHeight(2);
  pnlBaixoLista->setAutoFillBackground(true);
  esquerda->addWidget(pnlBaixoLista);
  corpo->addLayout(esquerda, 1);

  auto* ferramentas = new QVBoxLayout();
  for (TAction* acao : {Ac_Incluir, Ac_Editar, Ac_Excluir, Ac_Visualizar, Ac_Imprimir})
    ferramentas->addWidget(NovoBotao(pagina, acao));
  ferramentas->addStretch();
  ferramentas->addWidget(NovoBotao(pagina, Ac_Fechar));
  corpo->addLayout(ferramentas);

  // Typed text is upper case, as the stored registrations are.
  connect(EditPesquisa, &QLineEdit::textChanged, this, [this](const QString& texto) {
    // setText raises textChanged again, but the second call finds the text already in upper case
    // and returns, which ends the recursion. It also sends the cursor to the end, so the position
    // is kept and restored; without that, typing in the middle of a word would jump.
    const QString maiusculo = texto.toUpper();
    if (maiusculo == texto) return;
    const int cursor = EditPesquisa->cursorPosition();
    EditPesquisa->setText(maiusculo);
    EditPesquisa->setCursorPosition(cursor);
  });
  connect(EditPesquisa, &QLineEdit::returnPressed, this, [this] { btnPesquisaClick(); });
  connect(btnPesquisa, &QToolButton::clicked, this, [this] { btnPesquisaClick(); });
  // Connected after the items were added and the first one was chosen, so building the page starts
  // no search. From then on a new row count searches again at once.
  connect(cbxLinhas, &QComboBox::currentIndexChanged, this, [this] { btnPesquisaClick(); });
  connect(GridVales, &QTableView::doubleClicked, this, [this](const QModelIndex& indice) {
    // The cursor is put on the clicked record first, so that GridValesDblClick accepts or edits
    // that one and not the record that was current before.
    dsGridPesquisa->MoveToRow(indice.row());
    GridValesDblClick();
  });
  return pagina;
}

QWidget* TFormNewCadPadrao::NovaPaginaCadastro() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("tbCrud");
  auto* layout = new QVBoxLayout(pagina);
  // The panel gets no controls here. It takes all the spare height, which keeps the buttons at the
  // bottom of the page.
  pnlCadastro = new QWidget(pagina);
  pnlCadastro->setObjectName("pnlCadastro");
  layout->addWidget(pnlCadastro, 1);
  auto* botoes = new QHBoxLayout();
  botoes->addStretch();
  for (TAction* acao : {Ac_Salvar, Ac_Cancelar}) {
    QToolButton* botao = NovoBotao(pagina, acao);
    // Overrides the expanding width set by NovoBotao, which suits the column of the search page
    // but would stretch the buttons across this row.
    botao->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    botao->setMinimumWidth(120);
    botoes->addWidget(botao);
  }
  layout->addLayout(botoes);
  return pagina;
}

// ---------------------------------------------------------------- screen

void TFormNewCadPadrao::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // Done at show time, the styling also reaches grids that a derived constructor added after this
  // class was built.
  DBGridPadrao(this);
  PC->tabBar()->hide();
  // The form opens on the search page, whichever page was current when it was last hidden.
  MostrarPesquisa();
  QPalette linha = pnlBaixoLista->palette();
  linha.setColor(QPalette::Window, CorOu(dm_.vCorBase, palette().color(QPalette::Highlight)));
  pnlBaixoLista->setPalette(linha);
}

void TFormNewCadPadrao::FormKeyPress(QChar& Key) {
  // Enter goes on to the focused control (the search text searches on it);
  // Esc is swallowed so that the dialog does not close on it.
  if (Key == QChar(kEsc)) Key = QChar();
}

void TFormNewCadPadrao::DBGridPadrao(QWidget* tela) {
  QFont celula(QStringLiteral("Segoe UI"), 10);
  // The search goes through all levels below the given widget and takes plain table views as well
  // as TGridDados, so settings that TGridDados makes for itself are repeated here.
  for (QTableView* grid : tela->findChildren<QTableView*>()) {
    grid->setFont(celula);
    grid->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: black; color: white; font-family: 'Segoe UI';"
        " font-size: 10pt; font-weight: bold; padding: 2px; border: 0px; }"));
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->hide();
    grid->setShowGrid(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTabKeyNavigation(false);
    GridValesDrawColumnCell(grid);
  }
}

// Gives the grid a painter with the configured colours. A view does not own its delegate, so the
// new one gets the grid as parent, and the former one is deleted only if the grid was its parent
// too. Repeated shows therefore do not pile up painters, and a delegate owned elsewhere is left
// alone.
void TFormNewCadPadrao::GridValesDrawColumnCell(QTableView* grid) {
  const QColor base = CorOu(dm_.vCorBase, grid->palette().color(QPalette::Highlight));
  const QColor texto = CorOu(dm_.vCorTexto, Qt::white);
  QAbstractItemDelegate* anterior = grid->itemDelegate();
  grid->setItemDelegate(new TPintorCelula(base, texto, grid));
  if (anterior && anterior->parent() == grid) anterior->deleteLater();
}

void TFormNewCadPadrao::GridValesDblClick() {
  // With VTipo "P" the form serves to pick a record: the double click closes it as accepted, and
  // the edit page is not opened.
  if (VTipo == "P") {
    accept();
    return;
  }
  // Triggering the action instead of calling Ac_EditarExecute respects its enabled state, so
  // nothing happens while the action is disabled.
  Ac_Editar->trigger();
}

bool TFormNewCadPadrao::Editando() const { return PC->currentWidget() == tbCrud; }

void TFormNewCadPadrao::MostrarPesquisa() { PC->setCurrentWidget(tbQuery); }
void TFormNewCadPadrao::MostrarCadastro() { PC->setCurrentWidget(tbCrud); }

void TFormNewCadPadrao::PaginaMudou() {
  // Each page's actions work only on their page, so that a shortcut cannot
  // save from the search page or reload the editors while they are typed in.
  const bool edicao = Editando();
  for (TAction* acao : {Ac_Incluir, Ac_Editar, Ac_Excluir, Ac_Visualizar, Ac_Imprimir, Ac_Fechar})
    acao->setEnabled(!edicao);
  for (TAction* acao : {Ac_Salvar, Ac_Cancelar}) acao->setEnabled(edicao);
  // The X button has no action behind it that would carry the state over, so it is switched here
  // along with the others.
  btnFechar->setEnabled(!edicao);
}

void TFormNewCadPadrao::closeEvent(QCloseEvent* event) {
  // Typed editors are not lost by a close: only Salvar or Cancelar leave the edit page.
  if (Editando()) {
    event->ignore();
    return;
  }
  TFormPadrao::closeEvent(event);
}

// ---------------------------------------------------------------- search

void TFormNewCadPadrao::DefinirPesquisa(std::string tabela, std::vector<TCampoPesquisa> campos,
                                        std::string ordem) {
  // The arguments are moved away here, so the loop below must read the fields from pesquisa_ and
  // not from the emptied parameter. The combo box keeps their order, because its index is what
  // Pesquisa passes on.
  pesquisa_.Definir(std::move(tabela), std::move(campos), std::move(ordem));
  cbxPesquisa->clear();
  for (const TCampoPesquisa& campo : pesquisa_.Campos())
    cbxPesquisa->addItem(QString::fromStdString(campo.Titulo));
  // Without fields the index is -1, which is also what Pesquisar then receives as the chosen
  // field.
  cbxPesquisa->setCurrentIndex(pesquisa_.Campos().empty() ? -1 : 0);
}

void TFormNewCadPadrao::btnPesquisaClick() { Pesquisa(); }

void TFormNewCadPadrao::Pesquisa() {
  // Both combo boxes are passed by index, matching kLinhas and the fields of DefinirPesquisa. When
  // Pesquisar returns false, the focus goes back to the search text.
  if (!pesquisa_.Pesquisar(SQLPesquisa, cbxLinhas->currentIndex(), cbxPesquisa->currentIndex(),
                           EditPesquisa->text().toStdString()))
    EditPesquisa->setFocus();
}

// ---------------------------------------------------------------- actions

void TFormNewCadPadrao::Ac_IncluirExecute() {
  // Only turns the page; no record is inserted and no editor is cleared at this level.
  MostrarCadastro();
  btnFechar->setEnabled(false);
}

void TFormNewCadPadrao::Ac_EditarExecute() {
  // A query that was never opened is treated like one without rows. Active is tested first, so
  // that IsEmpty is not asked of a closed query.
  if (!SQLPesquisa.Active() || SQLPesquisa.IsEmpty()) {
    TExec::ShowMess("Não há registro para editar", "Aviso", {"OK"}, MessAviso);
    return;
  }
  MostrarCadastro();
  btnFechar->setEnabled(false);
}

// Writes no data and does not turn the page. It matches the X button to the page in view, so the
// button stays disabled as long as the edit page is open.
void TFormNewCadPadrao::Ac_SalvarExecute() { btnFechar->setEnabled(!Editando()); }

void TFormNewCadPadrao::Ac_CancelarExecute() {
  // Only answer 0, the first button "SIM", goes on; any other result leaves the edit page and what
  // was typed as they are.
  if (TExec::ShowMess("Deseja Realmente Cancelar e Retornar a Tela Anterior?", "Pergunta",
                      {"SIM", "NÃO"}, MessPergunta) != 0)
    return;
  MostrarPesquisa();
  btnFechar->setEnabled(true);
}

// close() raises closeEvent, so even a direct call of this method is refused while the edit page
// is open.
void TFormNewCadPadrao::Ac_FecharExecute() { close(); }

}  // namespace core
