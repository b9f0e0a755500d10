/*
 * Shows and edits the sheet of a station's shifts: month and year fill a tree of days and shifts,
 * and the chosen shift fills the pages and the panel of totals. The data and the current shift
 * live in planilha_, which the grids display directly. Handlers call it through Executar, which
 * turns an exception into a message, and then refresh the totals or the tree. PodeAlterar decides,
 * from the shift's state and the screen's lock, whether its data may be changed. FormShow locks
 * the screen and loads the first period.
 */
#include "fuel/screens/FormPlanilha.h"

#include <QBrush>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cashier/screens/FormDespesa.h"
#include "cashier/screens/FormImportaCaixa.h"
#include "cashier/screens/FormRecebimento.h"
#include "cashier/screens/GradeEdicao.h"
#include "cashier/screens/PecasTela.h"
#include "core/screens/base/ActionManager.h"
#include "core/Exec.h"
#include "core/screens/FormEscolha.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "fuel/Formatos.h"
#include "fuel/screens/FrmRelDespesasPlanilha.h"
#include "fuel/screens/FrmRelEstoqueTurno.h"
#include "fuel/screens/FrmRelVendasGeralPlanilha.h"
#include "fuel/ImportaCaixa.h"
#include "fuel/RelatorioPlanilha.h"
#include "platform/db/Query.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Datas.h"
#include "platform/ui/Seams.h"
#include "registrations/dmCadastros.h"
#include "sales/dmpedido.h"
#include "sales/screens/FormNovoPedido2.h"

namespace fuel {

namespace {

using cashier::NovoBotao;
using cashier::Q;

// A grid whose cells edit its rows; no row is added from the keyboard.
cashier::TGradeEdicao* GradeEditavel(QWidget* pai, db::TDataSet& dados, const char* nome,
                                     std::set<std::string> editaveis, std::vector<core::TGridDados::TColuna> colunas) {
  return new cashier::TGradeEdicao(pai, dados, nome, std::move(editaveis), std::move(colunas));
}

// The ways to start editing a cell while the shift may be changed; AplicarEstado replaces them
// with NoEditTriggers otherwise.
constexpr QAbstractItemView::EditTriggers kEdicao =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;

QLabel* Rotulo(QWidget* pai, const char* nome) {
  auto* l = new QLabel(pai);
  l->setObjectName(nome);
  return l;
}

// The kind of an entries-and-exits row as its group reads: "C" is an entry.
std::string Movimento(const std::string& tipo) { return tipo == "C" ? "ENTRADA" : "SAÍDA"; }

// The entries and exits: an entry's text is blue, an exit's red.
class TModeloContas : public ui::TDataSetModel {
public:
  using ui::TDataSetModel::TDataSetModel;

  QVariant data(const QModelIndex& index, int role) const override {
    // Only the text colour is decided here; every other role, and an invalid index, goes to the
    // base model.
    if (role != Qt::ForegroundRole || !index.isValid()) return ui::TDataSetModel::data(index, role);
    db::TDataSet& contas = *DataSet();
    // TIPO is read by row number, because painting asks for rows other than the dataset's current
    // one.
    const bool entrada = contas.RowValue(index.row(), contas.FieldByName("TIPO").Index()).AsString() == "C";
    return QBrush(entrada ? Qt::blue : Qt::red);
  }
};

}  // namespace

TFormPlanilha::TFormPlanilha(core::Tdm& dm, Tdmplanilha& planilha, QWidget* parent)
    : TFormPadrao(dm, parent), planilha_(planilha) {
  // Both hooks are replaceable members, so a caller can take the report or choose the client
  // without opening these screens.
  MostrarRelatorio = [](report::TPreparedReport& r) { report::SendPrepared(r, {}); };
  EscolherCliente = [this]() -> int {
    const std::optional<cashier::TPessoaEscolhida> cliente = cashier::PesquisarPessoa(dm_, this, 1, false);
    // 0 stands for a cancelled search; BaixarValesClick stops on it.
    return cliente ? cliente->Id : 0;
  };
  MontarTela();
}

// Called here because the members of this class still exist; by the time the base destructor runs,
// they are gone.
TFormPlanilha::~TFormPlanilha() { PararRegistro(); }

// Adapts a handler without arguments to the action manager's signature. The name is more than a
// label: eventFilter finds "actExcluirVale" by it.
core::TAction* TFormPlanilha::Acao(const char* nome, const char* caption, int tag, std::function<void()> handler) {
  return Acoes->Add(QString::fromUtf8(nome), QString::fromUtf8(caption), tag, 63,
                    [handler = std::move(handler)](core::TAction&) { handler(); });
}

void TFormPlanilha::MontarTela() {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormPlanilha", {1200, 760}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Geração de Planilha"));
  LabelTitulo = moldura.Titulo;
  // Has to exist before the first Acao call below, which adds to it.
  Acoes = new core::TActionManager(this);

  auto* topo = new QHBoxLayout();
  EditMes = new QSpinBox(this);
  EditMes->setObjectName("EditMes");
  EditMes->setRange(1, 12);
  EditAno = new QSpinBox(this);
  EditAno->setObjectName("EditAno");
  EditAno->setRange(2000, 2100);
  btnDesbloquear = NovoBotao(this, "Desbloquear", "btnDesbloquear");
  btnIncluirMovimento = NovoBotao(this, "Incluir Movimento", "btnIncluirMovimento");
  btnExcluirTurno = NovoBotao(this, "Excluir Turno", "btnExcluirTurno");
  btnCalcularValores = NovoBotao(this, "Calcular Valores", "btnCalcularValores");
  btnMenuOperacao = new QToolButton(this);
  btnMenuOperacao->setObjectName("btnMenuOperacao");
  btnMenuOperacao->setText(QString::fromUtf8("Menu Operação"));
  btnMenuOperacao->setPopupMode(QToolButton::InstantPopup);
  MenuOperacao = new QMenu(btnMenuOperacao);
  btnMenuOperacao->setMenu(MenuOperacao);
  topo->addWidget(new QLabel(QString::fromUtf8("Mês"), this));
  topo->addWidget(EditMes);
  topo->addWidget(new QLabel(QStringLiteral("Ano"), this));
  topo->addWidget(EditAno);
  topo->addWidget(btnDesbloquear);
  topo->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{btnIncluirMovimento, btnExcluirTurno, btnCalcularValores,
                                                     btnMenuOperacao})
    topo->addWidget(w);
  moldura.Layout->addLayout(topo);

  auto* corpo = new QHBoxLayout();
  ListaMenu = new QTreeWidget(this);
  ListaMenu->setObjectName("ListaMenu");
  ListaMenu->setHeaderHidden(true);
  // The days and shifts need little width: the nozzles take the rest.
  ListaMenu->setMaximumWidth(120);
  corpo->addWidget(ListaMenu);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  // The pages come before the actions because they create btnFecharCaixa and btnLancarMovimento,
  // which are connected further down.
  PageControl->addTab(PaginaCombustiveis(), QString::fromUtf8("COMBUSTÍVEIS"));
  PageControl->addTab(PaginaProdutos(), QStringLiteral("PRODUTOS"));
  PageControl->addTab(PaginaVales(), QStringLiteral("VALES"));
  PageControl->addTab(PaginaContas(), QString::fromUtf8("SAÍDAS/ENTRADAS"));
  corpo->addWidget(PageControl, 1);
  corpo->addWidget(PainelTotais());
  moldura.Layout->addLayout(corpo, 1);

  // The state-changing actions: registered functions with the supervisor release.
  const auto ligar = [](QPushButton* botao, core::TAction* acao) {
    connect(botao, &QPushButton::clicked, acao, &QAction::trigger);
  };
  ligar(btnExcluirTurno, Acao("actExcluirTurno", "Excluir Turno", kExcluirTurno, [this] { ExcluirTurnoClick(); }));
  ligar(btnFecharCaixa, Acao("actFecharCaixa", "Fechar Caixa", kFecharCaixa, [this] { FecharCaixaClick(); }));
  ligar(btnLancarMovimento,
        Acao("actLancarMovimento", "Lançar Movimento", kLancarMovimento, [this] { LancarMovimentoClick(); }));
  ligar(btnDesbloquear, Acao("actDesbloquear", "Desbloquear", kDesbloquear, [this] { DesbloquearClick(); }));
  // This action has no button: the Delete key in the vouchers grid triggers it, through
  // eventFilter.
  Acao("actExcluirVale", "Excluir Vale", kExcluirVale, [this] { ExcluirValeClick(); });

  connect(btnIncluirMovimento, &QPushButton::clicked, this, &TFormPlanilha::IncluirMovimentoClick);
  connect(btnCalcularValores, &QPushButton::clicked, this, &TFormPlanilha::CalcularValoresClick);
  // The period is reloaded only when the box with the focus changes, so values set by code do not
  // start a query by this path.
  connect(EditMes, &QSpinBox::valueChanged, this, [this] {
    if (EditMes->hasFocus()) PeriodoMudou();
  });
  connect(EditAno, &QSpinBox::valueChanged, this, [this] {
    if (EditAno->hasFocus()) PeriodoMudou();
  });
  // Only shift nodes carry an ID. Choosing a day keeps the shift planilha_ is on, and just
  // refreshes the buttons, which disables "Excluir Turno".
  connect(ListaMenu, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item && item->data(0, Qt::UserRole).isValid()) EscolherTurno(item->data(0, Qt::UserRole).toInt());
    AplicarEstado();
  });
  // Adds an entry for a screen supplied from outside through one of the form's function members.
  // The member is passed by pointer and tested each time the menu opens, so a function assigned
  // after construction still makes its entry appear, and an empty one hides it.
  const auto externa = [this](const char* texto, std::function<void(QWidget*)> TFormPlanilha::*abrir) {
    QAction* acao = MenuOperacao->addAction(QString::fromUtf8(texto), this, [this, abrir] {
      // Tested again because the action itself can be triggered without the menu having been
      // opened.
      if (this->*abrir) (this->*abrir)(this);
    });
    connect(MenuOperacao, &QMenu::aboutToShow, acao, [this, acao, abrir] { acao->setVisible(bool(this->*abrir)); });
  };
  MenuOperacao->addAction(QString::fromUtf8("Relatório Estoque"), this, [this] {
    TFrmRelEstoqueTurno tela(dm_, planilha_, this);
    ui::ShowModal(tela);
  });
  externa("Relatório Transferências", &TFormPlanilha::AbrirRelTransferencias);
  MenuOperacao->addAction(QString::fromUtf8("Relatório Planilha"), this, &TFormPlanilha::RelatorioPlanilhaClick);
  MenuOperacao->addAction(QString::fromUtf8("Relatório de Lucro"), this, [this] {
    TFrmRelVendasGeralPlanilha tela(dm_, this);
    ui::ShowModal(tela);
  });
  externa("Relatório Movimento Estoque", &TFormPlanilha::AbrirRelMovimentoEstoque);
  MenuOperacao->addAction(QString::fromUtf8("Relatório de Despesas"), this, [this] {
    TFrmRelDespesasPlanilha tela(dm_, this);
    ui::ShowModal(tela);
  });
  externa("Lançar Movimento Financeiro", &TFormPlanilha::AbrirMovimentoFinanceiro);
}

QWidget* TFormPlanilha::PaginaCombustiveis() {
  auto* pagina = new QWidget(this);
  auto* layout = new QVBoxLayout(pagina);
  // The set lists the columns that may be typed in. VENDAS_LITRO and VENDAS_VALOR are shown but
  // not in it, so they cannot be edited in the grid.
  gBicos = GradeEditavel(pagina, planilha_.BICOS_MOVIMENTO, "gBicos",
                         {"BICO", "TANQUE", "BOMBA", "PRECO", "EI", "EF", "MNT", "AFERICAO", "PERDAS", "DESCRICAO"},
                         // The figures keep the width of their titles and the
                         // description takes what they leave: every column is
                         // whole in a 1280-pixel window, the sales included.
                         {{"BICO", "Bico", 3},
                          {"TANQUE", "Tanque", 3},
                          {"BOMBA", "Bomba", 3},
                          {"PRECO", "Preço", 6},
                          {"EI", "Encerrante Inicio", 10},
                          {"EF", "Encerrante Final", 10},
                          {"MNT", "Manutenção", 6},
                          {"AFERICAO", "Aferição", 6},
                          {"PERDAS", "Perdas", 6},
                          {"VENDAS_LITRO", "Vendas LT", 8},
                          {"VENDAS_VALOR", "Vendas R$", 8},
                          {"DESCRICAO", "Descrição", 0, true}});
  layout->addWidget(gBicos, 2);
  auto* bicos = new QHBoxLayout();
  btnMais = NovoBotao(pagina, "+", "btnMais");
  btnMenos = NovoBotao(pagina, "-", "btnMenos");
  bicos->addWidget(btnMais);
  bicos->addWidget(btnMenos);
  bicos->addStretch();
  layout->addLayout(bicos);
  // Opening, entry and physical stock are typed; the tank and the three calculated columns are
  // read-only.
  gTanques = GradeEditavel(pagina, planilha_.TANQUES_MOVIMENTO, "gTanques", {"EI", "ESTOQUE_ENTRADA", "EF"},
                           {{"TANQUE", "Tanque"},
                            {"EI", "Estoque Abertura"},
                            {"ESTOQUE_ENTRADA", "Estoque Entrada"},
                            {"EF", "Estoque Físico"},
                            {"E_CALC", "Vendas Litros"},
                            {"EF_CALC", "Estoque Calculado"},
                            {"DIFERENCA", "Diferença"}});
  layout->addWidget(gTanques, 1);
  auto* tanques = new QHBoxLayout();
  btnCalcularTanques = NovoBotao(pagina, "Calcular Tanques", "btnCalcularTanques");
  btnRefletirTanques = NovoBotao(pagina, "Refletir Tanques", "btnRefletirTanques");
  tanques->addWidget(btnCalcularTanques);
  tanques->addWidget(btnRefletirTanques);
  tanques->addStretch();
  layout->addLayout(tanques);
  // Only the amount of a cash line is typed; its description is fixed in the grid.
  gCaixa = GradeEditavel(pagina, planilha_.DESPESAS_POSTO, "gCaixa", {"VALOR"},
                         {{"DESCRICAO", "Descrição"}, {"VALOR", "Valor"}});
  layout->addWidget(gCaixa, 1);
  auto* caixa = new QHBoxLayout();
  btnSalvar = NovoBotao(pagina, "Salvar", "btnSalvar");
  btnFecharCaixa = NovoBotao(pagina, "Fechar Caixa", "btnFecharCaixa");
  LabelFrentistas = Rotulo(pagina, "LabelFrentistas");
  caixa->addWidget(btnSalvar);
  caixa->addWidget(btnFecharCaixa);
  caixa->addStretch();
  caixa->addWidget(LabelFrentistas);
  layout->addLayout(caixa);
  connect(btnMais, &QPushButton::clicked, this, &TFormPlanilha::MaisClick);
  connect(btnMenos, &QPushButton::clicked, this, &TFormPlanilha::MenosClick);
  connect(btnCalcularTanques, &QPushButton::clicked, this, &TFormPlanilha::CalcularTanquesClick);
  connect(btnRefletirTanques, &QPushButton::clicked, this, &TFormPlanilha::RefletirTanquesClick);
  connect(btnSalvar, &QPushButton::clicked, this, &TFormPlanilha::SalvarClick);
  return pagina;
}

QWidget* TFormPlanilha::PaginaProdutos() {
  auto* pagina = new QWidget(this);
  auto* layout = new QVBoxLayout(pagina);
  auto* busca = new QHBoxLayout();
  EditPesquisar = new QLineEdit(pagina);
  EditPesquisar->setObjectName("EditPesquisar");
  busca->addWidget(new QLabel(QStringLiteral("Pesquisar"), pagina));
  busca->addWidget(EditPesquisar);
  layout->addLayout(busca);
  gProdutos = cashier::NovaGrade(pagina, planilha_.VENDAS_POSTO, "gProdutos",
                                 {{"ID_PRODUTO", "Código"},
                                  {"DESCRICAO", "Descrição"},
                                  {"VALOR", "Preço"},
                                  {"ESTOQUE_ANT", "Estoq. Inicial"},
                                  {"QTD", "Qtd"},
                                  {"DESCONTO", "Desc."},
                                  {"ACRESCIO", "Acres."},
                                  {"TOTAL", "Total"},
                                  {"ESTOQUE", "Estoq. Final"}});
  // Lets eventFilter see the Delete key, which removes the selected sale.
  gProdutos->installEventFilter(this);
  layout->addWidget(gProdutos);
  btnLancarVendas = NovoBotao(pagina, "Lançar Vendas", "btnLancarVendas");
  layout->addWidget(btnLancarVendas);
  connect(btnLancarVendas, &QPushButton::clicked, this, &TFormPlanilha::LancarVendasClick);
  connect(EditPesquisar, &QLineEdit::textChanged, this, &TFormPlanilha::PesquisarChange);
  return pagina;
}

QWidget* TFormPlanilha::PaginaVales() {
  auto* pagina = new QWidget(this);
  auto* layout = new QVBoxLayout(pagina);
  gVales = cashier::NovaGrade(pagina, planilha_.sqlVales, "gVales",
                              {{"ID", "Código"},
                               {"RAZAOSOCIAL", "Cliente"},
                               {"PLACA", "Placa"},
                               {"DESCRICAO", "Produto"},
                               {"PRECO", "Preço"},
                               {"QTD", "Litros"},
                               {"CNUMERO", "Parc."},
                               {"DVENCIMENTO", "Vencimento"},
                               {"NVALOR", "Valor"},
                               {"SALDO", "Saldo"},
                               {"ID_CONTA", "Conta"}});
  gVales->installEventFilter(this);
  layout->addWidget(gVales);
  btnBaixarVales = NovoBotao(pagina, "Baixar Vales", "btnBaixarVales");
  btnLancarVales = NovoBotao(pagina, "Lançar Vales", "btnLancarVales");
  auto* botoes = new QHBoxLayout();
  botoes->addWidget(btnBaixarVales);
  botoes->addWidget(btnLancarVales);
  layout->addLayout(botoes);
  connect(btnLancarVales, &QPushButton::clicked, this, &TFormPlanilha::LancarValesClick);
  connect(btnBaixarVales, &QPushButton::clicked, this, &TFormPlanilha::BaixarValesClick);
  return pagina;
}

QWidget* TFormPlanilha::PaginaContas() {
  auto* pagina = new QWidget(this);
  auto* layout = new QVBoxLayout(pagina);
  // The rows come grouped by their kind, entries first; the footer sums each group.
  auto* modelo = new TModeloContas(&planilha_.CONTAS_POSTO);
  gContas = new core::TGridDados(modelo, QStringLiteral("gContas"), pagina);
  modelo->setParent(gContas);
  gContas->DefinirColunas(
      {{"ID", "Cód."}, {"DESCRICAO", "Descrição"}, {"VALOR", "Valor"}, {"GRUPO", "Grupo"}, {"ID_CONTA", "Conta"}});
  gContas->installEventFilter(this);
  layout->addWidget(gContas);
  LabelTotaisContas = Rotulo(pagina, "LabelTotaisContas");
  LabelTotaisContas->setAlignment(Qt::AlignRight);
  layout->addWidget(LabelTotaisContas);
  btnLancarMovimento = NovoBotao(pagina, "Lançar Movimento", "btnLancarMovimento");
  layout->addWidget(btnLancarMovimento);
  return pagina;
}

QWidget* TFormPlanilha::PainelTotais() {
  auto* painel = new QWidget(this);
  painel->setObjectName("PanelTotais");
  auto* grade = new QGridLayout(painel);
  // Each text is paired with the address of the label member that will show its figure, so the
  // loop below can assign the members.
  const std::pair<const char*, QLabel**> linhas[] = {
      {"(A) Total Combustível", &lblA}, {"(B) Total Produtos", &lblB}, {"(C) Total (A+B)", &lblC},
      {"(D) Total Entradas", &lblD},    {"(E) Total Saídas", &lblE},   {"(F) Caixa Físico", &lblF}};
  int linha = 0;
  // The label's object name is built from the letter in brackets: character 1 of "(A) Total
  // Combustível" is A, which gives "lblA". A new row has to begin in the same form.
  for (const auto& [texto, alvo] : linhas) {
    grade->addWidget(new QLabel(QString::fromUtf8(texto), painel), linha, 0);
    *alvo = Rotulo(painel, ("lbl" + std::string(1, texto[1])).c_str());
    (*alvo)->setAlignment(Qt::AlignRight);
    grade->addWidget(*alvo, linha++, 1);
  }
  LabelResultado = Rotulo(painel, "LabelResultado");
  lblResultado = Rotulo(painel, "lblResultado");
  lblResultado->setAlignment(Qt::AlignRight);
  grade->addWidget(LabelResultado, linha, 0);
  grade->addWidget(lblResultado, linha++, 1);
  lblConta = Rotulo(painel, "lblConta");
  lblConta->setWordWrap(true);
  grade->addWidget(lblConta, linha++, 0, 1, 2);
  // Six totals take rows 0 to 5, the result row 6 and the account text row 7; the stretch falls on
  // the empty row 8 and pushes them all to the top.
  grade->setRowStretch(linha, 1);
  return painel;
}

void TFormPlanilha::FormShow() {
  FPerfil = dm_.xPerfil;
  TFormPadrao::FormShow();
  const rtl::TDateTime hoje = dm_.sqlDataHojedata().AsDateTime();
  {
    // Without the blockers, a box that has the focus could load a period made of the new month and
    // the old year. PeriodoMudou loads it once, below.
    const QSignalBlocker a(EditMes), b(EditAno);
    EditMes->setValue(hoje.Month());
    EditAno->setValue(hoje.Year());
  }
  db::TQuery empresa(dm_.RESTDataBase);
  empresa.SetSQL("SELECT CNPJ, RAZAOSOCIAL FROM CONTRIBUINTE WHERE ID = :ID");
  empresa.ParamByName("ID").SetAsInteger(dm_.FEmpresa);
  empresa.Open();
  setWindowTitle(Q("Empresa: " + empresa.FieldByName("CNPJ").AsString() + " - " +
                   empresa.FieldByName("RAZAOSOCIAL").AsString()));
  LabelTitulo->setText(windowTitle());
  // Each showing starts locked. The flag is set before PeriodoMudou because that call ends in
  // AplicarEstado, which reads it.
  bloqueado_ = true;
  PeriodoMudou();
}

// The tree is rebuilt even when the opening fails, from whatever qryPeriodo then holds.
void TFormPlanilha::PeriodoMudou() {
  Executar([this] { planilha_.AbrirPeriodo(EditMes->value(), EditAno->value(), dm_.FEmpresa); });
  CarregarTurnos();
}

void TFormPlanilha::CarregarTurnos() {
  // Clearing the tree and choosing an item would fire currentItemChanged and move planilha_ to
  // another shift. Since the signal is held back, the method calls AplicarEstado and
  // CalcularTotais itself.
  const QSignalBlocker bloqueio(ListaMenu);
  ListaMenu->clear();
  db::TQuery& q = planilha_.qryPeriodo;
  // The shift to reselect is taken from planilha_, not from the tree, so it is right after an
  // inclusion or a removal too.
  const int atual = planilha_.TurnoId();
  QTreeWidgetItem* raiz = nullptr;
  QTreeWidgetItem* escolhido = nullptr;
  std::string dataAnterior;
  if (q.Active()) {
    for (int linha = 0; linha < q.RecordCount(); ++linha) {
      // Rows are read by number so that the query's cursor, which marks the current shift, does
      // not move.
      const std::string data = rtl::DateToStr(q.RowValue(linha, q.FieldByName("DATA").Index()).AsDateTime());
      // A new day node starts whenever the date differs from the row before: dates 1, 1, 2 give
      // two nodes, with two shifts and one. This relies on rows of the same day being adjacent;
      // otherwise a day would appear twice.
      if (!raiz || data != dataAnterior) {
        raiz = new QTreeWidgetItem(ListaMenu, {Q(data)});
        dataAnterior = data;
      }
      auto* turno = new QTreeWidgetItem(raiz, {Q(q.RowValue(linha, q.FieldByName("TURNO").Index()).AsString())});
      const int id = static_cast<int>(q.RowValue(linha, q.FieldByName("ID").Index()).AsInteger());
      // The stored ID is also what tells a shift node from a day node, here and in AplicarEstado.
      turno->setData(0, Qt::UserRole, id);
      if (id == atual) escolhido = turno;
    }
  }
  ListaMenu->expandAll();
  if (escolhido) ListaMenu->setCurrentItem(escolhido);
  AplicarEstado();
  CalcularTotais();
}

// A failed move is reported, and the buttons and totals then follow the shift planilha_ is really
// on.
void TFormPlanilha::EscolherTurno(int idTurno) {
  Executar([&] { planilha_.IrParaTurno(idTurno); });
  AplicarEstado();
  CalcularTotais();
}

bool TFormPlanilha::PodeAlterar() const {
  // Without a current shift (ID 0) nothing may be changed. A shift not yet consolidated may be
  // changed whatever the lock says; a consolidated one only after "Desbloquear".
  return planilha_.TurnoId() != 0 && (!bloqueado_ || !planilha_.TurnoConsolidado());
}

// Brings buttons and grids in line with PodeAlterar. It has to run after anything that changes the
// current shift, its consolidated state or the lock, since the enabled states are not updated
// elsewhere.
void TFormPlanilha::AplicarEstado() {
  const bool pode = PodeAlterar();
  for (QPushButton* b : {btnSalvar, btnCalcularTanques, btnFecharCaixa, btnLancarMovimento, btnLancarVendas,
                         btnLancarVales, btnMais, btnMenos, btnRefletirTanques})
    b->setEnabled(pode);
  const QTreeWidgetItem* item = ListaMenu->currentItem();
  // Deleting also needs a shift node selected: with a day selected, the shift that would go is not
  // visible in the tree.
  btnExcluirTurno->setEnabled(pode && item && item->data(0, Qt::UserRole).isValid());
  for (core::TGridDados* g : {gBicos, gTanques, gCaixa})
    g->setEditTriggers(pode ? kEdicao : QAbstractItemView::NoEditTriggers);
  // The tank and cash lines may be deleted while the shift may be changed.
  for (cashier::TGradeEdicao* g : {gTanques, gCaixa}) g->ModeloEdicao()->Opcoes().Excluir = pode;
  // The text names what the next click does, so a locked screen offers "Desbloquear".
  btnDesbloquear->setText(bloqueado_ ? QStringLiteral("Desbloquear") : QStringLiteral("*Bloquear"));
  btnDesbloquear->setStyleSheet(bloqueado_ ? "color: red" : "color: blue");
  // The query's field is read only with a current shift; otherwise nothing follows the caption.
  LabelFrentistas->setText(
      Q("Frentistas: " + (planilha_.TurnoId() ? planilha_.qryPeriodo.FieldByName("FRENTISTA").AsString() : "")));
}

void TFormPlanilha::CalcularTotais() {
  // If the calculation throws, totais_ keeps its former values and the labels show those again.
  Executar([this] { totais_ = planilha_.CalcularTotais(); });
  lblA->setText(Q(R(totais_.A)));
  lblB->setText(Q(R(totais_.B)));
  lblC->setText(Q(R(totais_.C)));
  lblD->setText(Q(R(totais_.D)));
  lblE->setText(Q(R(totais_.E)));
  lblF->setText(Q(R(totais_.F)));
  lblResultado->setText(Q(R(totais_.R)));
  LabelResultado->setText(Q(LegendaResultado(totais_.R)));
  lblConta->setText(Q(totais_.Conta));
  // The accounts are summed by TIPO, and Movimento supplies the heading of each group.
  LabelTotaisContas->setText(Q(cashier::TextoRodapePorGrupo(planilha_.CONTAS_POSTO, "TIPO", "VALOR", Movimento)));
  // A balanced shift reads in blue: the panel is white.
  const char* cor = totais_.R > 0 ? "color: green" : totais_.R < 0 ? "color: red" : "color: blue";
  lblResultado->setStyleSheet(cor);
  LabelResultado->setStyleSheet(cor);
}

bool TFormPlanilha::Perguntar(const std::string& texto) {
  // ShowMess gives the index of the pressed button, so 0 is "SIM"; every other result counts as a
  // no.
  return core::TExec::ShowMess(texto, "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) == 0;
}

// After an exception it returns normally, so the caller's next lines still run. A caller that must
// know whether the operation succeeded has to set a flag as its last step, as FecharCaixaClick
// does.
void TFormPlanilha::Executar(const std::function<void()>& operacao) {
  try {
    operacao();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

void TFormPlanilha::IncluirMovimentoClick() {
  planilha_.FiltrarProdutos("");
  // Index 0 is "IMPORTAR"; any other result leads to the manual entry.
  const int escolha = core::TExec::ShowMess("Escolha uma operação.", "Pergunta", {"IMPORTAR", "MANUAL"},
                                            core::MessPergunta);
  // One shift dialog serves both branches. The two lambdas read it when called, so they return
  // what the user finally chose.
  core::TFormEscolha turno(this);
  const auto data = [&turno] { return ui::DataDe(turno.Data->date()); };
  const auto nomeTurno = [&turno] { return turno.cbxTurno->currentText().toStdString(); };
  if (escolha == 0) {
    cashier::TFormImportaCaixa importa(dm_, this);
    // Runs while the import screen is open. The captured references stay valid because turno and
    // the lambdas live in this function until ShowModal returns.
    importa.Importar = [this, &turno, &data, &nomeTurno](const std::vector<int>& caixas) {
      // The shift is of the day its openings were.
      const rtl::TDateTime dia = DataDosCaixas(dm_, caixas);
      turno.DataProposta = QDate(dia.Year(), dia.Month(), dia.Day());
      // Cancelling the shift dialog reports false to the import screen, and nothing has been
      // imported at that point.
      if (ui::ShowModal(turno) != QDialog::Accepted) return false;
      ImportarCaixas(dm_, caixas, {data(), nomeTurno(), turno.EditFrentistas->text().toStdString()});
      return true;
    };
    if (ui::ShowModal(importa) != QDialog::Accepted) return;
    // ImportarCaixas works without planilha_, so the open period and vouchers have to be read
    // again to show the new shift.
    Executar([this] {
      planilha_.AtualizarPeriodo();
      planilha_.AtualizarVales();
    });
  } else {
    if (ui::ShowModal(turno) != QDialog::Accepted) return;
    Executar([&] { planilha_.IncluirTurnoManual(data(), nomeTurno(), turno.EditFrentistas->text().toStdString()); });
  }
  CarregarTurnos();
}

void TFormPlanilha::ExcluirTurnoClick() {
  // Tested again although the button is disabled: disabling the button does not disable the action
  // it triggers.
  if (!PodeAlterar()) return;
  if (core::TExec::ShowMess("Deseja excluir movimento do turno: " + planilha_.TurnoNome() + "-" +
                                rtl::DateToStr(planilha_.TurnoData()),
                            "Perguta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  Executar([this] { planilha_.ExcluirTurno(); });
  CarregarTurnos();
}

void TFormPlanilha::MaisClick() {
  if (!PodeAlterar()) return;
  Executar([this] { planilha_.AdicionarBico(); });
  CalcularTotais();
}

void TFormPlanilha::MenosClick() {
  // An empty list is turned away before the question, as there would be no row to delete.
  if (!PodeAlterar() || planilha_.BICOS_MOVIMENTO.IsEmpty()) return;
  if (!Perguntar("Deseja Apagar Bico Selecionado")) return;
  Executar([this] { planilha_.BICOS_MOVIMENTO.Delete(); });
  CalcularTotais();
}

void TFormPlanilha::CalcularTanquesClick() {
  if (!PodeAlterar()) return;
  Executar([this] { planilha_.CalcularTanques(); });
}

void TFormPlanilha::RefletirTanquesClick() {
  if (!PodeAlterar()) return;
  // The argument is true when the user has unlocked the screen, so planilha_ learns of the
  // release.
  Executar([this] { planilha_.RefletirTanques(!bloqueado_); });
  // Reloading the tree also reselects the current shift and recalculates the totals.
  CarregarTurnos();
}

void TFormPlanilha::SalvarClick() {
  if (!PodeAlterar()) return;
  Executar([this] {
    db::TTable& caixa = planilha_.DESPESAS_POSTO;
    // A new cash line without a description is dropped. The return leaves only the lambda:
    // CompletarCaixaFisico is skipped, but the totals are still recalculated.
    if (caixa.State() == db::TDataSetState::Insert && caixa.FieldByName("DESCRICAO").AsString().empty()) {
      caixa.Cancel();
      return;
    }
    // Ends a pending edit of the cash table before CompletarCaixaFisico works on it.
    caixa.CheckBrowseMode();
    planilha_.CompletarCaixaFisico();
  });
  CalcularTotais();
}

// Closes the shift in a fixed order: save the cash lines, recalculate tanks and vouchers, then the
// totals, and only then judge the result and ask. The test on totais_.R would otherwise use
// figures from before the last edits.
void TFormPlanilha::FecharCaixaClick() {
  if (!PodeAlterar()) return;
  SalvarClick();
  Executar([this] {
    planilha_.CalcularTanques();
    planilha_.AtualizarVales();
  });
  CalcularTotais();
  // Any difference stops the closing, whatever its sign: a result of 5 as much as one of -5.
  if (totais_.R != 0) {
    core::TExec::ShowMess("Favor Atualizar valores do caixa, existe divergência no resultado.", "Aviso", {"OK"},
                          core::MessAviso);
    return;
  }
  if (!Perguntar("Tem certeza que deseja fechar o caixa?")) return;
  // Here "NÃO" comes first, so the confirmation is index 1, the reverse of Perguntar. A second
  // click in the same place does not confirm.
  if (core::TExec::ShowMess("Confirma o fechamento do caixa?", "Pergutna", {"NÃO", "CONFIRMAR"},
                            core::MessConfirma) != 1)
    return;
  // Executar hides a failure from its caller; the flag becomes true only if Consolidar returned
  // without throwing.
  bool fechado = false;
  Executar([this, &fechado] {
    planilha_.Consolidar();
    fechado = true;
  });
  // The shift's consolidated state may have changed, so the buttons are set again; a consolidated
  // shift on a locked screen becomes read-only.
  AplicarEstado();
  CalcularTotais();
  if (!fechado) return;
  core::TExec::ShowMess("CAIXA FECHADO COM SUCESSO!", "Aviso", {"OK"}, core::MessConfirma);
  AvisarFormasSemConta();
}

// Closed, the shift's cash reached the cash book only through payment forms
// with an account; a new installation's forms start without one.
void TFormPlanilha::AvisarFormasSemConta() {
  std::vector<std::string> formas;
  // If the query fails, the list stays empty, and the method ends after the error message without
  // this warning.
  Executar([this, &formas] { formas = planilha_.FormasSemConta(); });
  if (formas.empty()) return;
  std::string lista;
  for (const std::string& f : formas) lista += (lista.empty() ? "" : ", ") + f;
  core::TExec::ShowMess("Não foram lançados no Livro Caixa os valores de " + lista +
                            ": a forma de pagamento não tem conta. Cadastre a conta em Cadastros → Contas e "
                            "informe-a na forma de pagamento em Cadastros → Tipos de Pagamento.",
                        "Aviso", {"OK"}, core::MessAviso);
}

void TFormPlanilha::CalcularValoresClick() {
  CalcularTotais();
  Executar([this] { planilha_.AtualizarVales(); });
  // Calculated again because the vouchers have just been reloaded and the first figures may be out
  // of date.
  CalcularTotais();
}

void TFormPlanilha::BaixarValesClick() {
  const int cliente = EscolherCliente();
  if (cliente <= 0) return;
  cashier::TFormRecebimento recebimento(dm_, this);
  recebimento.IDCliente = std::to_string(cliente);
  ui::ShowModal(recebimento);
  // The vouchers are read again whatever the receipt screen returned, since its result is not
  // examined.
  Executar([this] { planilha_.AtualizarVales(); });
  CalcularTotais();
}

namespace {

// The key of the current row of a master-data list, opened on its first
// row when closed; 0 without one.
int LinhaAtual(db::TTable* lista) {
  if (!lista) return 0;
  if (!lista->Active()) lista->Open();
  return lista->IsEmpty() ? 0 : static_cast<int>(lista->FieldByName("ID").AsInteger());
}

}  // namespace

// Borrows the order screen to let the user pick products and copies its lines into plain items. An
// empty result means cancelled, no lines left or no order module, and the callers treat all three
// alike by doing nothing.
std::vector<TItemPlanilha> TFormPlanilha::ItensEscolhidos(const char* titulo, bool vales) {
  std::vector<TItemPlanilha> itens;
  if (!sales::dmpedido) return itens;
  db::TClientDataSet& linhas = sales::dmpedido->cdsItem;
  // The line dataset belongs to the shared order module, so it is emptied first; otherwise lines
  // of an earlier use would be taken along.
  linhas.EmptyDataSet();
  sales::TFormNovoPedido2 tela(dm_, *sales::dmpedido, this);
  tela.setWindowTitle(QString::fromUtf8(titulo));
  tela.pTipoPedido = "X";
  tela.pOperacao = "I";
  // Client data are asked for vouchers only; product sales open without that panel.
  tela.PanelCliente->setVisible(vales);
  if (ui::ShowModal(tela) != QDialog::Accepted) return itens;
  const auto texto = [](QLineEdit* e) { return e->text().trimmed().toStdString(); };
  // Reads the row the dataset is on at the moment of the call, so it follows the loop below.
  const auto num = [&linhas](const char* campo) { return linhas.FieldByName(campo).AsFloat(); };
  for (linhas.First(); !linhas.Eof(); linhas.Next()) {
    // A cancelled line stays in the dataset marked "S" and must not be launched.
    if (linhas.FieldByName("CANCELADO").AsString() == "S") continue;
    TItemPlanilha i;
    i.Produto = static_cast<int>(linhas.FieldByName("ID_PRODUTO").AsInteger());
    i.Descricao = linhas.FieldByName("DESCRICAO").AsString();
    i.Qtd = num("QTD");
    i.Valor = num("VALOR");
    i.Desconto = num("DESCONTO");
    i.DescontoRat = num("DESCONTO_RAT");
    i.Acrescimo = num("ACRESCIMO");
    i.AcrescimoRat = num("ACRESCIMO_RAT");
    i.Total = num("TOTAL");
    // Client, voucher, plate and odometer are typed once on the screen, so every item gets the
    // same values.
    i.Cliente = texto(tela.EditCliente);
    i.Vale = texto(tela.EditVAle);
    i.Placa = texto(tela.pPlaca);
    i.Km = texto(tela.EditKM);
    itens.push_back(std::move(i));
  }
  return itens;
}

void TFormPlanilha::LancarVendasClick() {
  if (!PodeAlterar()) return;
  // Emptying the box fires PesquisarChange if it held text, which removes the product filter
  // before the new sales are added.
  EditPesquisar->clear();
  const std::vector<TItemPlanilha> itens = ItensEscolhidos("Lançamento de Produtos", false);
  if (itens.empty()) return;
  registrations::TdmCadastros* cadastros = registrations::dmCadastros;
  // The deposit is the current row of the master-data list, or 0 when that module or the row does
  // not exist.
  Executar([&] { planilha_.LancarVendas(itens, LinhaAtual(cadastros ? &cadastros->DEPOSITO : nullptr)); });
  CalcularTotais();
}

void TFormPlanilha::LancarValesClick() {
  if (!PodeAlterar()) return;
  const std::vector<TItemPlanilha> itens = ItensEscolhidos("Lançamento de Vales", true);
  if (itens.empty()) return;
  registrations::TdmCadastros* cadastros = registrations::dmCadastros;
  // The account is chosen like the deposit in LancarVendasClick: the current row of the
  // master-data list, or 0.
  Executar([&] { planilha_.LancarVales(itens, LinhaAtual(cadastros ? &cadastros->CONTAS : nullptr)); });
  CalcularTotais();
}

void TFormPlanilha::LancarMovimentoClick() {
  if (!PodeAlterar()) return;
  cashier::TFormDespesa despesa(dm_, this);
  despesa.ExigirConta();
  if (ui::ShowModal(despesa) != QDialog::Accepted) return;
  // The values are read from the dialog after it has closed, which works because the object lives
  // until the end of this method.
  Executar([&] {
    planilha_.LancarMovimento(despesa.Grupo(), despesa.TipoGrupo(), despesa.Historico(), despesa.Valor(),
                              despesa.IdConta());
    planilha_.CONTAS_POSTO.Refresh();  // the new row joins its group
  });
  CalcularTotais();
}

void TFormPlanilha::ExcluirValeClick() {
  if (!PodeAlterar() || !planilha_.sqlVales.Active() || planilha_.sqlVales.IsEmpty()) return;
  if (!Perguntar("Deseja apagar o o item selecionado.")) return;
  Executar([this] {
    // The voucher is deleted by HANDLE; the ID shown in the "Código" column is not the value
    // passed.
    planilha_.ExcluirVale(static_cast<int>(planilha_.sqlVales.FieldByName("HANDLE").AsInteger()));
  });
  CalcularTotais();
}

void TFormPlanilha::ExcluirProdutoClick() {
  db::TTable& v = planilha_.VENDAS_POSTO;
  if (!PodeAlterar() || !v.Active() || v.IsEmpty()) return;
  if (!Perguntar("Deseja apagar o o item selecionado.")) return;
  // COO and SERIAL are cleared and posted as a step of their own, so the stored row no longer has
  // them when Delete runs. If the post throws, the deletion is not reached.
  Executar([&v] {
    v.Edit();
    v.FieldByName("COO").Clear();
    v.FieldByName("SERIAL").Clear();
    v.Post();
    v.Delete();
  });
  CalcularTotais();
}

void TFormPlanilha::ExcluirContaClick() {
  db::TTable& c = planilha_.CONTAS_POSTO;
  if (!PodeAlterar() || !c.Active() || c.IsEmpty()) return;
  if (!Perguntar("Deseja apagar o o item selecionado.")) return;
  Executar([&c] { c.Delete(); });
  CalcularTotais();
}

void TFormPlanilha::DesbloquearClick() {
  // The lock is a flag of this screen and is not written to the shift. It makes a difference only
  // for a consolidated shift, as PodeAlterar shows.
  bloqueado_ = !bloqueado_;
  AplicarEstado();
}

void TFormPlanilha::PesquisarChange() {
  // Runs at every change of the text; an empty box passes "", the same value IncluirMovimentoClick
  // uses.
  Executar([this] { planilha_.FiltrarProdutos(EditPesquisar->text().toStdString()); });
}

void TFormPlanilha::RelatorioPlanilhaClick() {
  if (!planilha_.TurnoId()) return;
  Executar([this] {
    db::TQuery empresa(dm_.RESTDataBase);
    empresa.SetSQL("SELECT CNPJ, RAZAOSOCIAL FROM CONTRIBUINTE WHERE ID = :ID");
    // The heading uses the company of the shift, whereas FormShow titles the window with the data
    // module's current one.
    empresa.ParamByName("ID").SetAsInteger(planilha_.TurnoEmpresa());
    empresa.Open();
    // Recalculated just before printing, so that the report receives the current totais_ and the
    // panel shows the same figures.
    CalcularTotais();
    report::TPreparedReport r =
        PrepararPlanilha(planilha_,
                         TituloPlanilha(empresa.FieldByName("CNPJ").AsString(),
                                        empresa.FieldByName("RAZAOSOCIAL").AsString(), planilha_.TurnoData(),
                                        planilha_.TurnoNome()),
                         totais_);
    MostrarRelatorio(r);
  });
}

// Turns the Delete key in the three read-only grids into the matching removal. Returning true
// consumes the key, so the grid does not handle it as well; all other events go to the base form.
bool TFormPlanilha::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    if (watched == gProdutos) {
      ExcluirProdutoClick();
      return true;
    }
    if (watched == gVales) {
      // Goes through the action rather than straight to ExcluirValeClick, so that the supervisor
      // release registered for it applies.
      if (core::TAction* a = Acoes->Find("actExcluirVale")) a->trigger();
      return true;
    }
    if (watched == gContas) {
      ExcluirContaClick();
      return true;
    }
  }
  return TFormPadrao::eventFilter(watched, event);
}

}  // namespace fuel
