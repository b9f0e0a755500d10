/*
 * Builds and drives a registration screen whose two pages sit in one tab widget with its tab row
 * hidden. The page on show is the screen's whole state: each switch reaches PaginaMudou, which
 * enables that page's actions and disables the other's. Buttons, double-clicks and Enter on the
 * list end in the virtual Ac_ handlers or in GridValesDblClick, and those switch the page or close
 * the screen. The search bar fills SQLPesquisa, which the grid shows and the edit action tests.
 * Closing is refused for as long as the edit page is up.
 */
#include "core/screens/base/FormNewCadPadrao.h"

#include <QCloseEvent>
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
#include "core/screens/base/FormSplash.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/ui/DataSetModel.h"

namespace core {

namespace {

const QColor kCinzaZebra(240, 240, 240);
// The tool column's buttons fill its width.
constexpr TEstiloBotao kBotoesDaColuna{32, true};

// Falls back to padrao when the configured text does not give a valid colour, so a station without
// theme colours still gets a readable grid.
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
    QStyleOptionViewItem opcao(option);
    const bool selecionada = opcao.state & QStyle::State_Selected;
    QColor fundo = opcao.palette.color(QPalette::Base);
    // Selection is tested first, so a selected even record takes the theme colour, not the grey.
    // Model row 1 is record 2, and (1 + 1) % 2 == 0 makes it grey; row 0 is record 1 and keeps the
    // palette's base colour.
    if (selecionada) fundo = base_;
    else if ((index.row() + 1) % 2 == 0) fundo = kCinzaZebra;
    painter->fillRect(opcao.rect, fundo);

    // The background is already painted. With these flags left on, the style would lay its own
    // highlight and focus mark over it and would not use the Text colour set below.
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

  // Measured as the selected row is drawn (bold), so that a column sized to
  // its texts does not cut the current row.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opcao(option);
    opcao.font.setBold(true);
    return QStyledItemDelegate::sizeHint(opcao, index);
  }

private:
  QColor base_, texto_;
};

}  // namespace

TFormNewCadPadrao::TFormNewCadPadrao(Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), SQLPesquisa(dm.RESTDataBase, "SQLPesquisa") {
  const TMoldura moldura = MontarMoldura(*this, "FormNewCadPadrao", {900, 600}, [this] { Ac_FecharExecute(); });
  LabelTitulo = moldura.Titulo;
  btnFechar = moldura.Fechar;

  // The actions have to exist before the pages are built, because both pages' tool columns are
  // given the action pointers.
  CriarAcoesCadastro(*this);
  // Hidden because the base has nothing to print; a descendant that overrides Ac_ImprimirExecute
  // has to make it visible again.
  Ac_Imprimir->SetVisivel(false);

  PC = new QTabWidget(this);
  PC->setObjectName("PC");
  PC->tabBar()->hide();
  // Its pages are switched by the actions: Tab from the last field goes round
  // to the first, not to a tab row that is not there.
  PC->setFocusPolicy(Qt::NoFocus);
  tbQuery = NovaPaginaPesquisa();
  const TPaginaCadastro cadastro = NovaPaginaCadastro(this, "tbCrud", {Ac_Salvar, Ac_Cancelar}, kBotoesDaColuna);
  tbCrud = cadastro.Pagina;
  pnlCadastro = cadastro.Painel;
  PC->addTab(tbQuery, QStringLiteral("Pesquisa"));
  PC->addTab(tbCrud, QStringLiteral("Cadastro"));
  moldura.Layout->addWidget(PC, 1);
  // Connected only after both pages are in, so the signal sent when the first tab is added goes
  // unheard. The direct call below therefore sets the starting state: search actions on, Salvar
  // and Cancelar off.
  connect(PC, &QTabWidget::currentChanged, this, [this] { PaginaMudou(); });
  PaginaMudou();
}

TFormNewCadPadrao::~TFormNewCadPadrao() = default;

QWidget* TFormNewCadPadrao::NovaPaginaPesquisa() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("tbQuery");
  auto* corpo = new QHBoxLayout(pagina);

  auto* esquerda = new QVBoxLayout();
  // The bar's callback and the button's click both go through the virtual btnPesquisaClick, so an
  // override catches either route.
  barra_ = NovaBarraPesquisa(pagina, QStringLiteral("Pesquisar"), [this] { btnPesquisaClick(); });
  cbxLinhas = barra_.Linhas;
  cbxPesquisa = barra_.Campos;
  EditPesquisa = barra_.Texto;
  btnPesquisa = barra_.Botao;
  connect(btnPesquisa, &QToolButton::clicked, this, [this] { btnPesquisaClick(); });
  EditPesquisa->setPlaceholderText(QStringLiteral("Digite Sua Pesquisa Aqui"));
  EditPesquisa->setToolTip(EditPesquisa->placeholderText());
  esquerda->addLayout(barra_.Layout);

  dsGridPesquisa = new ui::TDataSetModel(&SQLPesquisa, this);
  GridVales = new TGridDados(dsGridPesquisa, "GridVales", pagina);
  esquerda->addWidget(GridVales, 1);
  pnlBaixoLista = new QFrame(pagina);
  pnlBaixoLista->setObjectName("pnlBaixoLista");
  pnlBaixoLista->setFixedHeight(2);
  // Without it the strip would show its parent's background instead of the theme colour that
  // FormShow puts in its palette.
  pnlBaixoLista->setAutoFillBackground(true);
  esquerda->addWidget(pnlBaixoLista);
  corpo->addLayout(esquerda, 1);
  corpo->addLayout(NovaColunaAcoes(pagina, {Ac_Incluir, Ac_Editar, Ac_Excluir, Ac_Visualizar, Ac_Imprimir},
                                   Ac_Fechar, kBotoesDaColuna));

  connect(GridVales, &QTableView::doubleClicked, this, [this](const QModelIndex& indice) {
    // The clicked row becomes the query's current record first, since both the picker's caller and
    // the edit action work on that record.
    dsGridPesquisa->MoveToRow(indice.row());
    GridValesDblClick();
  });
  return pagina;
}

// ---------------------------------------------------------------- screen

void TFormNewCadPadrao::FormShow() {
  // Runs at each showing, after the descendant's constructor, so the title it set and the grids it
  // created are picked up here. A screen shown again starts on the search page.
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  DBGridPadrao(this);
  PC->tabBar()->hide();
  MostrarPesquisa();
  QPalette linha = pnlBaixoLista->palette();
  linha.setColor(QPalette::Window, CorOu(dm_.vCorBase, palette().color(QPalette::Highlight)));
  pnlBaixoLista->setPalette(linha);
}

// A null Key tells eventFilter that the key is used up; an unchanged one goes on to the focused
// control. The base handler is deliberately not called, as it would move the focus on Enter and
// close the form on Esc.
void TFormNewCadPadrao::FormKeyPress(QChar& Key) {
  // Enter goes on to the focused control (the search text searches on it),
  // and on the list's row does what its double-click does; Esc is swallowed
  // so that the dialog does not close on it.
  if (Key == QChar(kEsc)) Key = QChar();
  if (Key == QChar(kEnter) && focusWidget() == GridVales && GridVales->currentIndex().isValid()) {
    Key = QChar();
    dsGridPesquisa->MoveToRow(GridVales->currentIndex().row());
    GridValesDblClick();
  }
}

void TFormNewCadPadrao::DBGridPadrao(QWidget* tela) {
  QFont celula(QStringLiteral("Segoe UI"), 10);
  for (QTableView* grid : tela->findChildren<QTableView*>()) {
    grid->setFont(celula);
    grid->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: black; color: white; font-family: 'Segoe UI';"
        " font-size: 10pt; font-weight: bold; padding: 2px; border: 0px; }"));
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->hide();
    // The cell painter draws the column lines itself, so the view's own grid would add the
    // unwanted row lines.
    grid->setShowGrid(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control instead of walking through its cells.
    grid->setTabKeyNavigation(false);
    GridValesDrawColumnCell(grid);
  }
}

// The painter copies the colours when it is created, so a theme change shows only after another
// call. A view does not own the delegate it is given: the previous one is deleted only when the
// grid is its parent, which covers the painter of an earlier call and spares a delegate owned
// elsewhere.
void TFormNewCadPadrao::GridValesDrawColumnCell(QTableView* grid) {
  const QColor base = CorOu(dm_.vCorBase, grid->palette().color(QPalette::Highlight));
  const QColor texto = CorOu(dm_.vCorTexto, Qt::white);
  QAbstractItemDelegate* anterior = grid->itemDelegate();
  grid->setItemDelegate(new TPintorCelula(base, texto, grid));
  if (anterior && anterior->parent() == grid) anterior->deleteLater();
}

void TFormNewCadPadrao::GridValesDblClick() {
  if (VTipo == "P") {
    accept();
    return;
  }
  // Triggered through the action, not by calling the handler, so that a disabled action does
  // nothing and a function the profile lacks still asks for release.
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
  barra_.Definir(std::move(tabela), std::move(campos), std::move(ordem));
}

void TFormNewCadPadrao::btnPesquisaClick() { Pesquisa(); }

void TFormNewCadPadrao::Pesquisa() { barra_.Pesquisar(SQLPesquisa); }

// ---------------------------------------------------------------- actions

void TFormNewCadPadrao::Ac_IncluirExecute() {
  MostrarCadastro();
  btnFechar->setEnabled(false);
}

void TFormNewCadPadrao::Ac_EditarExecute() {
  // Covers both a list not searched yet and a search that found no rows; the screen then stays on
  // the search page.
  if (!SQLPesquisa.Active() || SQLPesquisa.IsEmpty()) {
    TExec::ShowMess("Não há registro para editar", "Aviso", {"OK"}, MessAviso);
    return;
  }
  MostrarCadastro();
  btnFechar->setEnabled(false);
}

// Neither writes nor changes the page: the descendant saves and calls MostrarPesquisa before this.
// If its save failed and the edit page is still up, Editando() is true and the close button stays
// disabled.
void TFormNewCadPadrao::Ac_SalvarExecute() { btnFechar->setEnabled(!Editando()); }

void TFormNewCadPadrao::Ac_CancelarExecute() {
  // The answer is the button's position: 0 is SIM, 1 is NÃO. Anything but 0 keeps the edit page
  // and what was typed.
  if (TExec::ShowMess("Deseja Realmente Cancelar e Retornar a Tela Anterior?", "Pergunta",
                      {"SIM", "NÃO"}, MessPergunta) != 0)
    return;
  MostrarPesquisa();
  btnFechar->setEnabled(true);
}

// Goes through closeEvent, so the refusal during editing applies here as well.
void TFormNewCadPadrao::Ac_FecharExecute() { close(); }

}  // namespace core
