/*
 * Shows the conference of the opening or openings in FID_CAIXA: the result, the lists behind it
 * and the nozzle readings, for everybody or for one attendant. The caller sets FID_CAIXA, FDATAS,
 * FNomesCaixas and the save button before showing the screen; FormShow then loads the attendants,
 * which triggers the first result, and starts a worker that updates the readings. Choosing an
 * attendant sets vID, and the page buttons pass through Carregar, which runs a load, refreshes the
 * footers and shows the page. The loads fill datasets in conferencia_, which the grids and the
 * reports read. Entries added or deleted here are written directly to the database and their list
 * is read again.
 */
#include "cashier/screens/FormFechamentoCaixa_item.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cashier/screens/FormConsultaVendas.h"
#include "cashier/screens/FormDespesa.h"
#include "cashier/screens/FormSangria.h"
#include "cashier/screens/ModeloLeituras.h"
#include "cashier/screens/PecasTela.h"
#include "cashier/RelatorioConferencia.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"

namespace cashier {

namespace {

using Coluna = core::TGridDados::TColuna;

QLabel* NovoRotulo(QWidget* pai, const char* nome, const QString& texto = {}) {
  auto* rotulo = new QLabel(texto, pai);
  rotulo->setObjectName(QString::fromUtf8(nome));
  return rotulo;
}

}  // namespace

// Only builds and connects the widgets. Loading waits for FormShow, because the caller fills in
// the opening's fields after construction.
TFormFechamentoCaixa_item::TFormFechamentoCaixa_item(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), conferencia_(dm.RESTDataBase) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormFechamentoCaixa_item", {1180, 720}, [this] { reject(); });
  LabelTitulo = moldura.Titulo;

  auto* corpo = new QHBoxLayout();
  corpo->setContentsMargins(6, 6, 6, 6);

  auto* vendedores = new QGroupBox(QStringLiteral("Vendedores"), this);
  auto* layoutVendedores = new QVBoxLayout(vendedores);
  ListaFrentista = new QTreeWidget(vendedores);
  ListaFrentista->setObjectName("ListaFrentista");
  ListaFrentista->setHeaderHidden(true);
  layoutVendedores->addWidget(ListaFrentista);
  vendedores->setFixedWidth(200);
  corpo->addWidget(vendedores);

  PageControl = new QStackedWidget(this);
  PageControl->setObjectName("PageControl");
  corpo->addWidget(PageControl, 1);

  // ---- "Caixa": the result
  TabCaixa = new QWidget(PageControl);
  TabCaixa->setObjectName("TabCaixa");
  {
    auto* layout = new QVBoxLayout(TabCaixa);
    auto* listas = new QHBoxLayout();
    // The descriptions take the width the figures leave: both lists stay
    // whole side by side in a 1280-pixel window.
    GridEntradas = NovaGrade(TabCaixa, conferencia_.cdsENTRADAS, "GridEntradas",
                             {{"DESCRICAO", "Descrição", 0, true}, {"qtd", "Quantidade", 12}, {"VALOR", "Total", 12}});
    GridFinanceiro = NovaGrade(TabCaixa, conferencia_.cdsFinanceiro, "GridFinanceiro",
                               {{"DESCRICAO", "Descrição", 0, true}, {"VALOR", "Total", 12}});
    listas->addWidget(GridEntradas);
    listas->addWidget(GridFinanceiro);
    layout->addLayout(listas, 1);
    auto* totais = new QHBoxLayout();
    LabelTotalVendas = NovoRotulo(TabCaixa, "LabelTotalVendas");
    LabelTotalFisico = NovoRotulo(TabCaixa, "LabelTotalFisico");
    totais->addWidget(LabelTotalVendas);
    totais->addWidget(LabelTotalFisico);
    layout->addLayout(totais);
    LabelDiferenca = NovoRotulo(TabCaixa, "LabelDiferenca");
    QFont fonte = LabelDiferenca->font();
    fonte.setPointSize(fonte.pointSize() + 6);
    fonte.setBold(true);
    LabelDiferenca->setFont(fonte);
    LabelDiferenca->setAlignment(Qt::AlignCenter);
    // The result with the desk orders' note is long: it takes two lines
    // rather than widening the screen.
    LabelDiferenca->setWordWrap(true);
    layout->addWidget(LabelDiferenca);
  }
  PageControl->addWidget(TabCaixa);

  // The last argument keeps a pointer to the grid that was created; pages whose grid is not needed
  // again leave it out.
  TabSangria = NovaPaginaLista("TabSangria", conferencia_.sqlSangrias, "GridSangrias",
                               {{"ID", "Cód.", 8}, {"DATA", "Data", 12}, {"HISTORICO", "Descrição", 30},
                                {"VALOR", "Valor", 12}},
                               "VALOR", true, &GridSangrias);
  BtnIncSangria = NovoBotao(TabSangria, "Lançamento", "BtnIncSangria");
  BtnExcSangria = NovoBotao(TabSangria, "Apagar", "BtnExcSangria");
  TabSangria->layout()->addWidget(BtnIncSangria);
  TabSangria->layout()->addWidget(BtnExcSangria);
  // The footer registered by this call is replaced a few lines below through rodapes_.back(). That
  // works only while it is still the last one, so no other page with a sum may be created in
  // between.
  TabFaltaSobra = NovaPaginaLista("TabFaltaSobra", conferencia_.sqlFaltaSobra, "GridFaltaSobra",
                                  {{"ID", "Cód.", 8}, {"TIPO", "Movimento", 10}, {"GRUPO", "Grupo", 14},
                                   {"DESCRICAO", "Descrição", 30}, {"VALOR", "Valor", 12}, {"ID_CONTA", "Conta", 8}},
                                  "VALOR", false);
  BtnLancaFalta = NovoBotao(TabFaltaSobra, "Lançamento", "BtnLancaFalta");
  BtnExcFalta = NovoBotao(TabFaltaSobra, "Apagar", "BtnExcFalta");
  TabFaltaSobra->layout()->addWidget(BtnLancaFalta);
  TabFaltaSobra->layout()->addWidget(BtnExcFalta);
  // Entries are listed by kind: credits and debits get a sum each.
  rodapes_.back().second = [this] { return TextoRodapePorGrupo(conferencia_.sqlFaltaSobra, "TIPO", "VALOR"); };
  TabVales = NovaPaginaLista("TabVales", conferencia_.sqlVales, "GridVales",
                             {{"CPF_CNPJ", "CPF / CNPJ", 16}, {"NOME", "Cliente", 25}, {"PLACA", "Placa", 9},
                              {"DATAHORA", "Data", 16}, {"COO", "Seq. Venda", 9}, {"SERIAL", "Serial", 12},
                              {"DESCRICAO", "Descrição", 16}, {"VALOR", "Valor", 12}},
                             "VALOR", true);
  TabCartoes = NovaPaginaLista("TabCartoes", conferencia_.sqlCartoes, "GridCartoes",
                               {{"DTHORA_TEF", "Data", 16}, {"HOST", "Bandeira", 16}, {"NSU", "NSU", 12},
                                {"NUMERONFCE", "NFC-e Nº", 9}, {"COO", "Seq. Venda", 9}, {"SERIAL", "Serial", 12},
                                {"VALOR", "Valor", 12}},
                               "VALOR", true);
  BtnImprimirCartoes = NovoBotao(TabCartoes, "Imprimir", "BtnImprimirCartoes");
  TabCartoes->layout()->addWidget(BtnImprimirCartoes);
  TabVendasFormas = NovaPaginaLista("TabVendasFormas", conferencia_.sqlVendasFormas, "GridVendasFormas",
                                    {{"COO", "Seq. Venda", 9}, {"DATAHORA", "Data", 16}, {"SEQ_ABAST", "Seq. Abast.", 9},
                                     {"BICO", "Bico", 5}, {"PRODUTO", "Produto", 25}, {"VALOR_LIQ", "Vl. Produto", 12},
                                     {"ITEM", "Item", 5}, {"DESCRICAO", "Descrição", 16}, {"VALOR", "Total", 12},
                                     {"NOME", "Cliente", 25}},
                                    "", false, &GridVendasFormas);
  BtnMudaPG = NovoBotao(TabVendasFormas, "Alterar Pagamento", "BtnMudaPG");
  TabVendasFormas->layout()->addWidget(BtnMudaPG);
  TabProdutos = NovaPaginaLista("TabProdutos", conferencia_.sqlProdutos, "GridProdutos",
                                {{"ID_PRODUTO", "Cód.", 8}, {"DESCRICAO", "Descrição", 30}, {"QTD", "Qtd", 9},
                                 {"DESCONTO", "Desconto", 10}, {"ACRESCIMO", "Acrescimo", 10}, {"TOTAL", "Total", 12}},
                                "TOTAL", false);
  TabCombustivel = NovaPaginaLista("TabCombustivel", conferencia_.sqlCombustivel, "GridCombustivel",
                                   {{"COMBUSTIVEL", "Combustível", 20}, {"NRBICO", "Bico", 5}, {"CUPOM", "Seq. Venda", 9},
                                    {"ENCERRANTE_ANTERIOR", "Enc. Inicial", 11}, {"ENCERRANTE", "Enc. Final", 11},
                                    {"DATA", "Data", 10}, {"HORA", "Hora", 16}, {"PRECO_UNITARIO", "Preço", 9},
                                    {"TOTAL_LITROS", "Litros", 9}, {"TOTAL", "Total", 12}},
                                   "TOTAL", false);
  TabCarteiras = NovaPaginaLista("TabCarteiras", conferencia_.sqlCarteiras, "GridCarteiras",
                                 {{"DTHORA", "Data", 16}, {"NOME_CARTEIRA", "Carteira", 16},
                                  {"NUMERONFCE", "NFC-e Nº", 9}, {"COO", "Seq. Venda", 9}, {"SERIAL", "Serial", 12},
                                  {"VALOR", "Valor", 12}},
                                 "VALOR", true);
  BtnImprimirCarteiras = NovoBotao(TabCarteiras, "Imprimir", "BtnImprimirCarteiras");
  TabCarteiras->layout()->addWidget(BtnImprimirCarteiras);

  // ---- "Encerrantes": the nozzle readings, EI and EF editable
  TabEncerrantes = new QWidget(PageControl);
  TabEncerrantes->setObjectName("TabEncerrantes");
  {
    auto* layout = new QVBoxLayout(TabEncerrantes);
    LabelEncerrantes = NovoRotulo(TabEncerrantes, "LabelEncerrantes");
    layout->addWidget(LabelEncerrantes);
    // The readings come from a dataset of the data module, not from conferencia_, so this screen
    // has to close it when it starts and when it ends. The model is handed to the grid once the
    // grid exists, and is freed with it.
    auto* modelo = new TModeloLeituras(dm, dm.CAIXA_BICOS);
    GridEncerrantes = new core::TGridDados(modelo, QStringLiteral("GridEncerrantes"), TabEncerrantes);
    modelo->setParent(GridEncerrantes);
    GridEncerrantes->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
    GridEncerrantes->DefinirColunas({{"NRBICO", "Bico", 24}, {"EI", "Enc. Inicial", 14}, {"EF", "Enc. Final", 14},
                                     {"AFERICAO", "Aferição", 10}, {"PRECO", "Preço", 9}, {"VENDAS", "Vendas", 12},
                                     {"FALTA", "Dif. Cupom", 12}});
    layout->addWidget(GridEncerrantes, 1);
    BtnEncInicial = NovoBotao(TabEncerrantes, "Ajustar Encerrante Inicial", "BtnEncInicial");
    layout->addWidget(BtnEncInicial);
  }
  // Places the readings before the wallets, which were added first. Pages are shown by widget and
  // not by index, so their order in the stack does not affect the buttons.
  PageControl->insertWidget(PageControl->indexOf(TabCarteiras), TabEncerrantes);

  // ---- "Detalhes" and "Opções"
  auto* lateral = new QVBoxLayout();
  auto* detalhes = new QGroupBox(QStringLiteral("Detalhes"), this);
  auto* layoutDetalhes = new QVBoxLayout(detalhes);
  // Creates a page button. The click handler holds its own copies of the page and the load
  // function, because it runs long after these locals are gone; the references captured by the
  // outer lambda are used only while the constructor runs.
  const auto pagina = [&](const char* texto, const char* nome, QWidget* destino, std::function<void()> carga) {
    QPushButton* botao = NovoBotao(detalhes, texto, nome);
    layoutDetalhes->addWidget(botao);
    connect(botao, &QPushButton::clicked, this, [this, destino, carga] { Carregar(destino, carga); });
    return botao;
  };
  // The load functions capture the screen and not the number, so each click uses the attendant
  // chosen at that moment.
  btnResultado = pagina("Resultado", "btnResultado", TabCaixa, [this] { CalcularResultado(vID); });
  btnSangria = pagina("Sangria/Despesa", "btnSangria", TabSangria, [this] { conferencia_.CarregarSangrias(vID); });
  btnFaltaSobra =
      pagina("Falta/Sobra", "btnFaltaSobra", TabFaltaSobra, [this] { conferencia_.CarregarFaltaSobra(vID); });
  btnVales = pagina("Vales", "btnVales", TabVales, [this] { conferencia_.CarregarVales(vID); });
  btnCartoes = pagina("Cartões", "btnCartoes", TabCartoes, [this] { conferencia_.CarregarCartoes(vID); });
  // This load takes no attendant; SelecionarFrentista disables the button while a single one is
  // chosen.
  btnVendasPG =
      pagina("Vendas/PG", "btnVendasPG", TabVendasFormas, [this] { conferencia_.CarregarVendasFormas(); });
  btnProdutos = pagina("Produtos", "btnProdutos", TabProdutos, [this] { conferencia_.CarregarProdutos(vID); });
  btnCombustivel =
      pagina("Combustíveis", "btnCombustivel", TabCombustivel, [this] { conferencia_.CarregarCombustivel(vID); });
  // No load function: the worker and EncerrantesConcluidos fill this page, and the button only
  // brings it to the front.
  btnEncerrantes = pagina("Encerrantes", "btnEncerrantes", TabEncerrantes, {});
  btnCarteiras = pagina("Carteiras", "btnCarteiras", TabCarteiras, [this] { conferencia_.CarregarCarteiras(vID); });
  lateral->addWidget(detalhes);

  auto* opcoes = new QGroupBox(QString::fromUtf8("Opções"), this);
  auto* layoutOpcoes = new QVBoxLayout(opcoes);
  BtnSalvarConferencia = NovoBotao(opcoes, "Salvar Conferência", "BtnSalvarConferencia");
  layoutOpcoes->addWidget(BtnSalvarConferencia);
  BtnImprimir = NovoBotao(opcoes, "Imprimir Caixa", "BtnImprimir");
  layoutOpcoes->addWidget(BtnImprimir);
  const auto opcao = [&](const char* texto, const char* nome) {
    auto* caixa = new QCheckBox(QString::fromUtf8(texto), opcoes);
    caixa->setObjectName(QString::fromUtf8(nome));
    layoutOpcoes->addWidget(caixa);
    return caixa;
  };
  chkImprimeVales = opcao("Imprime Vales", "chkImprimeVales");
  chkImprimirProdutos = opcao("Imprimir Produtos", "chkImprimirProdutos");
  chkImprimeEncerrantes = opcao("Imprime Encerrantes", "chkImprimeEncerrantes");
  lateral->addWidget(opcoes);
  lateral->addStretch();
  corpo->addLayout(lateral);
  moldura.Layout->addLayout(corpo, 1);

  connect(ListaFrentista, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* atual, QTreeWidgetItem*) {
            // The signal also comes with no current item, as when FormShow drops the selection,
            // and there is nothing to select then.
            if (atual) SelecionarFrentista(atual);
          });
  connect(BtnSalvarConferencia, &QPushButton::clicked, this, &TFormFechamentoCaixa_item::SalvarConferencia);
  connect(BtnEncInicial, &QPushButton::clicked, this, &TFormFechamentoCaixa_item::AjustarEncerranteInicial);
  connect(BtnIncSangria, &QPushButton::clicked, this, &TFormFechamentoCaixa_item::LancarSangria);
  connect(BtnExcSangria, &QPushButton::clicked, this, &TFormFechamentoCaixa_item::ExcluirSangria);
  connect(BtnLancaFalta, &QPushButton::clicked, this, &TFormFechamentoCaixa_item::LancarFaltaSobra);
  connect(BtnExcFalta, &QPushButton::clicked, this, &TFormFechamentoCaixa_item::ExcluirFaltaSobra);
  connect(BtnImprimir, &QPushButton::clicked, this, &TFormFechamentoCaixa_item::ImprimirCaixa);
  connect(BtnImprimirCartoes, &QPushButton::clicked, this, &TFormFechamentoCaixa_item::ImprimirCartoes);
  connect(BtnImprimirCarteiras, &QPushButton::clicked, this, &TFormFechamentoCaixa_item::ImprimirCarteiras);
  // The default output of "Imprimir Caixa", which prints without asking. The card and wallet
  // reports ask for their output each time instead.
  SaidaCaixa.Kind = report::TOutputKind::Screen;
  SaidaCaixa.Print.ShowDialog = true;
  SaidaCaixa.Print.DocumentName = "RELATÓRIO DO CAIXA";
  connect(BtnMudaPG, &QPushButton::clicked, this, &TFormFechamentoCaixa_item::AlterarPagamento);
  connect(GridVendasFormas, &QAbstractItemView::doubleClicked, this, &TFormFechamentoCaixa_item::AlterarPagamento);
}

TFormFechamentoCaixa_item::~TFormFechamentoCaixa_item() {
  // The screen is not freed while its worker runs.
  atualizacao_.Aguardar();
  // The dataset outlives the screen, so it is closed to leave none of this opening's readings
  // behind. This comes after the wait, when the worker can no longer call back into the screen.
  dm_.CAIXA_BICOS.Close();
}

// Builds one list page and adds it to the stack. When a sum field is given, a footer label is
// registered with a function that works out its text, not with the text itself, so
// AtualizarRodapes can compute it again after each load. That function keeps a reference to the
// dataset, which therefore has to live as long as the footer.
QWidget* TFormFechamentoCaixa_item::NovaPaginaLista(const char* nome, db::TDataSet& dados, const char* grade,
                                                    std::vector<Coluna> colunas, const std::string& campoSoma,
                                                    bool comQuantidade, core::TGridDados** gradeCriada) {
  auto* pagina = new QWidget(PageControl);
  pagina->setObjectName(QString::fromUtf8(nome));
  auto* layout = new QVBoxLayout(pagina);
  core::TGridDados* lista = NovaGrade(pagina, dados, grade, std::move(colunas));
  layout->addWidget(lista, 1);
  // An item is repeated once per tender in the sales-by-payment list: no sum there.
  if (!campoSoma.empty()) {
    // The footer's object name comes from the page's, for example "TabValesRodape" for "TabVales".
    QLabel* rodape = NovoRotulo(pagina, (std::string(nome) + "Rodape").c_str());
    rodape->setAlignment(Qt::AlignRight);
    layout->addWidget(rodape);
    rodapes_.push_back(
        {rodape, [&dados, campoSoma, comQuantidade] { return TextoRodape(dados, campoSoma, comQuantidade); }});
  }
  if (gradeCriada) *gradeCriada = lista;
  PageControl->addWidget(pagina);
  return pagina;
}

// Turns the text fields set by the caller into the opening used by the database steps. Caixas
// holds the whole list, while Id is its first opening, the one that new entries, deletions and the
// conference mark are written to. It is built anew on each call, so it follows FID_CAIXA and
// FDATAS.
TCaixaConferido TFormFechamentoCaixa_item::Caixa() const {
  TCaixaConferido caixa;
  caixa.Caixas = TListaCaixas(FID_CAIXA);
  caixa.Id = caixa.Caixas.Primeiro();
  rtl::TryStrToDate(FDATAS, caixa.Data);
  return caixa;
}

void TFormFechamentoCaixa_item::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // The openings have to be set before any load, and selecting the first attendant further down
  // already starts one.
  conferencia_.DefinirCaixas(TListaCaixas(FID_CAIXA));
  // An opening already conferred stays so, whichever attendant is chosen.
  salvarPermitido_ = BtnSalvarConferencia->isEnabled();
  MostrarPagina(TabCaixa);

  // Readings left from before must not show while the worker is still updating them. The page
  // stays empty and its adjustment button disabled until EncerrantesConcluidos has opened the
  // fresh ones.
  dm_.CAIXA_BICOS.Close();
  LabelEncerrantes->setText(QStringLiteral("Atualizando encerrantes..."));
  BtnEncInicial->setEnabled(false);
  try {
    CarregarFrentistas();
  } catch (const std::exception& e) {
    MostrarErro("Erro ao carregar os vendedores: ", e);
  }
  if (ListaFrentista->topLevelItemCount() > 0) {
    // Dropping the selection first makes sure the next line is a change. If the first entry were
    // already current, no signal would come and the result would not be calculated.
    ListaFrentista->setCurrentItem(nullptr);
    ListaFrentista->setCurrentItem(ListaFrentista->topLevelItem(0));
  }

  // Started last, with the connection's parameters and not the connection itself, so the screen
  // can be used while the readings are updated.
  atualizacao_.Iniciar(dm_.Conexao.Params(), Caixa(), dm_.sqlPegaencerrante.SQL(),
                       [this](const std::string& erro) {
                         // The callback may run on the worker's thread, where widgets must not be
                         // touched. The queued call moves the work to the screen's own thread and
                         // carries its own copy of the error text.
                         QMetaObject::invokeMethod(this, [this, erro] { EncerrantesConcluidos(erro); },
                                                   Qt::QueuedConnection);
                       });
}

// Blocks until the readings are finished. Waiting for the worker is not enough, since its result
// is still a queued call; processing the events delivers it, so EncerrantesConcluidos has run when
// this returns.
void TFormFechamentoCaixa_item::AguardarEncerrantes() {
  atualizacao_.Aguardar();
  QCoreApplication::processEvents();
}

// Second half of the update, run on the screen's thread. An error text means the worker failed; an
// empty one means the readings can be opened and, once that succeeds, adjusted.
void TFormFechamentoCaixa_item::EncerrantesConcluidos(const std::string& erro) {
  if (!erro.empty()) {
    // The page shows no figures rather than figures that were not recomputed.
    dm_.CAIXA_BICOS.Close();
    LabelEncerrantes->setText(Q("Encerrantes não atualizados: " + erro));
    core::TExec::ShowMess("Erro ao atualizar os encerrantes: " + erro, "Erro", {"OK"}, core::MessError);
    return;
  }
  try {
    AbrirLeituras(dm_, Caixa());
    LabelEncerrantes->clear();
    BtnEncInicial->setEnabled(true);
  } catch (const std::exception& e) {
    // Opening may have failed halfway, so the dataset is closed and the page shows the reason with
    // no partial figures.
    dm_.CAIXA_BICOS.Close();
    LabelEncerrantes->setText(Q(std::string("Encerrantes não carregados: ") + e.what()));
    MostrarErro("Erro ao carregar os encerrantes: ", e);
  }
}

void TFormFechamentoCaixa_item::CarregarFrentistas() {
  // Loads before clearing the list, so a failed query leaves the entries as they were.
  conferencia_.CarregarFrentistas();
  ListaFrentista->clear();
  auto* todos = new QTreeWidgetItem(ListaFrentista, {QStringLiteral("TODOS")});
  // Id 0 stands for everybody: SelecionarFrentista treats any id that is not positive as the whole
  // opening.
  todos->setData(0, Qt::UserRole, 0);
  db::TClientDataSet& frentistas = conferencia_.cdsFrentistas;
  for (frentistas.First(); !frentistas.Eof(); frentistas.Next()) {
    auto* no = new QTreeWidgetItem(ListaFrentista, {Q(frentistas.FieldByName("NOME").AsString())});
    no->setData(0, Qt::UserRole, static_cast<int>(frentistas.FieldByName("ID").AsInteger()));
  }
}

void TFormFechamentoCaixa_item::SelecionarFrentista(QTreeWidgetItem* no) {
  FNomeFrentista.clear();
  vID = no->data(0, Qt::UserRole).toInt();
  // Filling the list ran this dataset to its end, so it is placed on the chosen attendant again.
  if (vID > 0) conferencia_.cdsFrentistas.Locate("ID", {vID});
  const bool todos = vID <= 0;
  btnEncerrantes->setEnabled(todos);
  btnVendasPG->setEnabled(todos);
  BtnSalvarConferencia->setEnabled(todos && salvarPermitido_);
  if (!todos) FNomeFrentista = no->text(0).toStdString();
  FID_Frentista = vID;
  Carregar(TabCaixa, [this] { CalcularResultado(vID); });
}

// Calculates the result for one attendant, or for all with 0, and copies it to the labels. The
// totals are read after the calculation because it produces them; they arrive as finished texts
// with the colour for the difference.
void TFormFechamentoCaixa_item::CalcularResultado(int vendedor) {
  conferencia_.CalcularResultado(vendedor);
  const TTotaisConferencia totais = conferencia_.Totais();
  LabelTotalVendas->setText(Q(totais.TextoVendas));
  LabelTotalFisico->setText(Q(totais.TextoFisico));
  LabelDiferenca->setText(Q(totais.TextoDiferenca));
  // Starts from the label's present palette and changes one colour, so the others keep their
  // values.
  QPalette cores = LabelDiferenca->palette();
  cores.setColor(QPalette::WindowText, CorBGR(totais.Cor));
  LabelDiferenca->setPalette(cores);
}

// The common path of page buttons and of actions that change data. An error is reported but does
// not stop the page from being shown, and an empty load function means the page needs no load.
void TFormFechamentoCaixa_item::Carregar(QWidget* pagina, const std::function<void()>& carga) {
  try {
    if (carga) carga();
  } catch (const std::exception& e) {
    MostrarErro("Erro ao carregar: ", e);
  }
  AtualizarRodapes();
  MostrarPagina(pagina);
}

void TFormFechamentoCaixa_item::AtualizarRodapes() {
  // Every footer is computed again, because nothing records which datasets the last load changed.
  for (auto& [rotulo, texto] : rodapes_) rotulo->setText(Q(texto()));
}

void TFormFechamentoCaixa_item::MostrarPagina(QWidget* pagina) { PageControl->setCurrentWidget(pagina); }

void TFormFechamentoCaixa_item::AjustarEncerranteInicial() {
  try {
    // The namespace is needed: inside the class the bare name would find this method, which takes
    // no arguments.
    cashier::AjustarEncerranteInicial(dm_, Caixa());
  } catch (const std::exception& e) {
    MostrarErro("Erro ao ajustar os encerrantes: ", e);
  }
}

// Marks the opening as conferred, with the user and the moment. If the update fails, the button
// stays enabled so that the user can try again.
void TFormFechamentoCaixa_item::SalvarConferencia() {
  if (core::TExec::ShowMess("Confirma a conferência do caixa?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) !=
      0)
    return;
  try {
    // Refreshes the data module's clock reading, which is stored as the conference time just
    // below.
    dm_.LerHoraHoje();
    db::TParams p;
    p.Add("DATA_CONF").SetAsDateTime(dm_.sqlHoraHojehora().AsDateTime());
    p.Add("ID_USUARIO_CONF").SetAsInteger(dm_.FIDUsuario);
    p.Add("USUARIO_CONF").SetAsString(dm_.FNomeUsuario);
    p.Add("ID").SetAsInteger(Caixa().Id);
    dm_.Conexao.ExecSQL(
        "UPDATE CAIXA SET FLAG_CONF = 'S', DATA_CONF = :DATA_CONF, ID_USUARIO_CONF = :ID_USUARIO_CONF, "
        "USUARIO_CONF = :USUARIO_CONF WHERE ID = :ID",
        p);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao salvar a conferência: ", e);
    return;
  }
  // Clearing the flag as well as the button matters: the next attendant selection sets the button
  // again from the flag.
  salvarPermitido_ = false;
  BtnSalvarConferencia->setEnabled(false);
}

void TFormFechamentoCaixa_item::LancarSangria() {
  // The answer is the position of the button: 0 for "SANGRIA" and 1 for "DESPESA".
  const int escolha =
      core::TExec::ShowMess("O que deseja lançar?", "Pergunta", {"SANGRIA", "DESPESA"}, core::MessPergunta);
  if (escolha == 1) return LancarDespesa();
  // Closing the question lances nothing.
  if (escolha != 0) return;
  TFormSangria sangria(dm_, this);
  sangria.pOperacao.clear();
  sangria.FID_CAIXA = FID_CAIXA;
  sangria.vVendedor = FID_Frentista;
  ui::ShowModal(sangria);
  // The dialog's result is not looked at; the list is read again either way, so it matches the
  // database.
  Carregar(TabSangria, [this] { conferencia_.CarregarSangrias(vID); });
}

// Uses the general operation dialog for an expense. The group is locked because the stored type is
// always "DESPESA", and the account row stays hidden because ExigirConta is not called. The dialog
// only collects the values; the insert happens here, after "OK".
void TFormFechamentoCaixa_item::LancarDespesa() {
  TFormDespesa despesa(dm_, this);
  despesa.setWindowTitle(QString::fromUtf8("Lançar Despesa"));
  despesa.cbxGrupo->setEnabled(false);
  despesa.cbxConta->setEnabled(false);
  despesa.vVendedor = FID_Frentista;
  if (ui::ShowModal(despesa) == QDialog::Accepted) {
    try {
      const TCaixaConferido caixa = Caixa();
      // This command belongs to the data module and is used again for later inserts, so each value
      // is set anew before it runs.
      core::TComandoFixo& insercao = dm_.sqlInserirDespesa;
      insercao.ParamByName("ID").SetAsInteger(dm_.CreateID("CF_DESPESAS"));
      insercao.ParamByName("ID_CAIXA").SetAsInteger(caixa.Id);
      insercao.ParamByName("DATA").SetAsDateTime(caixa.Data);
      insercao.ParamByName("VALOR").SetAsFloat(despesa.Valor());
      insercao.ParamByName("HISTORICO").SetAsString(despesa.Historico());
      insercao.ParamByName("TIPO").SetAsString("DESPESA");
      insercao.ParamByName("ID_VENDEDOR").SetAsInteger(despesa.IdVendedor());
      insercao.ExecSQL();
    } catch (const std::exception& e) {
      MostrarErro("Erro ao lançar a despesa: ", e);
    }
  }
  // Reached after a cancel or an error too, so the user always ends on the withdrawals page with
  // its list read again.
  Carregar(TabSangria, [this] { conferencia_.CarregarSangrias(vID); });
}

void TFormFechamentoCaixa_item::ExcluirSangria() {
  db::TQuery& sangrias = conferencia_.sqlSangrias;
  // The button works without a loaded list, so a closed or empty one has to be ruled out before
  // the current record is read.
  if (!sangrias.Active() || sangrias.IsEmpty()) return;
  if (core::TExec::ShowMess("Confirma Exclusão da Sangria?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  try {
    db::TParams p;
    p.Add("ID").SetAsInteger(sangrias.FieldByName("ID").AsInteger());
    // The opening is part of the condition, so an id alone cannot remove an entry that belongs to
    // another opening.
    p.Add("ID_CAIXA").SetAsInteger(Caixa().Id);
    dm_.Conexao.ExecSQL("DELETE FROM CF_DESPESAS WHERE ID = :ID AND ID_CAIXA = :ID_CAIXA", p);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao excluir: ", e);
  }
  Carregar(TabSangria, [this] { conferencia_.CarregarSangrias(vID); });
}

void TFormFechamentoCaixa_item::LancarFaltaSobra() {
  TFormDespesa operacao(dm_, this);
  operacao.vVendedor = FID_Frentista;
  // The entry's account is the one picked here, never a list's current row.
  operacao.ExigirConta();
  // A cancelled dialog changed nothing, so the method ends without reading the list again.
  if (ui::ShowModal(operacao) != QDialog::Accepted) return;
  try {
    const TCaixaConferido caixa = Caixa();
    // No ID is given here, unlike in LancarDespesa, so the key is left to the database.
    // ExcluirFaltaSobra later needs it to delete the entry.
    db::TParams p;
    p.Add("DATA").SetAsDateTime(caixa.Data);
    p.Add("ID_TURNO").SetAsInteger(caixa.Id);
    p.Add("ID_CONTA").SetAsInteger(operacao.IdConta());
    p.Add("ID_VENDEDOR").SetAsInteger(operacao.IdVendedor());
    p.Add("GRUPO").SetAsString(operacao.Grupo());
    p.Add("DESCRICAO").SetAsString(operacao.Historico());
    p.Add("VALOR").SetAsFloat(operacao.Valor());
    // Group and type come from the same choice: SOBRA, at position 3, is stored with "C", and
    // FALTA, at position 4, with "D". The footer of this list sums the two types separately.
    p.Add("TIPO").SetAsString(operacao.TipoGrupo());
    dm_.Conexao.ExecSQL(
        "INSERT INTO CONTAS_POSTO (DATA, ID_TURNO, ID_CONTA, ID_VENDEDOR, GRUPO, DESCRICAO, VALOR, TIPO) "
        "VALUES (:DATA, :ID_TURNO, :ID_CONTA, :ID_VENDEDOR, :GRUPO, :DESCRICAO, :VALOR, :TIPO)",
        p);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao lançar o movimento: ", e);
  }
  Carregar(TabFaltaSobra, [this] { conferencia_.CarregarFaltaSobra(vID); });
}

// Deletes the current entry of the shortage and surplus list after a confirmation, then reads the
// list again even if the deletion failed.
void TFormFechamentoCaixa_item::ExcluirFaltaSobra() {
  db::TQuery& movimentos = conferencia_.sqlFaltaSobra;
  if (!movimentos.Active() || movimentos.IsEmpty()) return;
  if (core::TExec::ShowMess("Confirma Exclusão do movimento?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  try {
    db::TParams p;
    p.Add("ID").SetAsInteger(movimentos.FieldByName("ID").AsInteger());
    // As with withdrawals, the entry must also belong to this opening to be deleted.
    p.Add("ID_TURNO").SetAsInteger(Caixa().Id);
    dm_.Conexao.ExecSQL("DELETE FROM CONTAS_POSTO WHERE ID = :ID AND ID_TURNO = :ID_TURNO", p);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao excluir: ", e);
  }
  Carregar(TabFaltaSobra, [this] { conferencia_.CarregarFaltaSobra(vID); });
}

namespace {

// Keeps the grids from repainting while a report reads their datasets.
class TGradesCongeladas {
public:
  explicit TGradesCongeladas(std::vector<QWidget*> grades) : grades_(std::move(grades)) {
    for (QWidget* g : grades_) g->setUpdatesEnabled(false);
  }
  // The destructor turns repainting back on, so it also happens when a report throws. It does so
  // for each grid, whatever its state was before.
  ~TGradesCongeladas() {
    for (QWidget* g : grades_) g->setUpdatesEnabled(true);
  }

private:
  // The grids are not owned; they have to outlive this object.
  std::vector<QWidget*> grades_;
};

}  // namespace

// Prints the whole conference for the current attendant. The screen is disabled meanwhile, so no
// click can change the attendant or reload a list that the report is reading, and it is enabled
// again after a success as well as after a reported error.
void TFormFechamentoCaixa_item::ImprimirCaixa() {
  setEnabled(false);
  try {
    // The pages of these lists may not have been opened yet, or may hold another attendant's rows,
    // so they are loaded again with the current vID.
    conferencia_.CarregarVales(vID);
    conferencia_.CarregarProdutos(vID);
    if (chkImprimeEncerrantes->isChecked()) conferencia_.CarregarEncerrantes();
    std::vector<QWidget*> grades;
    // Collects the grids by searching the pages, so a second grid on a page, as on the result
    // page, is frozen too.
    for (QWidget* pagina : {TabCaixa, TabSangria, TabFaltaSobra, TabVales, TabCartoes, TabVendasFormas, TabProdutos,
                            TabCombustivel, TabEncerrantes})
      for (core::TGridDados* g : pagina->findChildren<core::TGridDados*>()) grades.push_back(g);
    // Frozen until the end of the try block. An exception ends the freeze before the handler shows
    // its message.
    TGradesCongeladas congeladas(grades);
    report::TReport relatorio;
    TOpcoesRelatorioCaixa opcoes;
    opcoes.Vales = chkImprimeVales->isChecked();
    opcoes.Produtos = chkImprimirProdutos->isChecked();
    opcoes.Encerrantes = chkImprimeEncerrantes->isChecked();
    // The attendants' part is wanted only when the report covers everybody.
    opcoes.Frentistas = FID_Frentista <= 0;
    // Taken from the label, so the printed difference is word for word the one on the screen.
    opcoes.TextoDiferenca = LabelDiferenca->text().toStdString();
    MontarRelatorioCaixa(relatorio, conferencia_, {FDATAS, FNomesCaixas, FNomeFrentista}, opcoes);
    report::SendReport(relatorio, SaidaCaixa);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao imprimir: ", e);
  }
  setEnabled(true);
}

// Shared by the card and wallet reports. It loads nothing: each print button sits on its list's
// page, which was filled when it was opened, and the report uses those rows.
void TFormFechamentoCaixa_item::ImprimirLista(bool cartoes) {
  const std::optional<report::TOutputRequest> saida =
      formaEmissao_.Perguntar(this, cartoes ? "RELATÓRIO DE CARTÕES DO CAIXA" : "RELATÓRIO DE CARTEIRAS DO CAIXA");
  // No value means the user gave up choosing an output, so nothing is built.
  if (!saida) return;
  try {
    report::TReport relatorio;
    const TCabecalhoConferencia cabecalho{FDATAS, FNomesCaixas, FNomeFrentista};
    if (cartoes)
      MontarRelatorioCartoes(relatorio, conferencia_, cabecalho);
    else
      MontarRelatorioCarteiras(relatorio, conferencia_, cabecalho);
    report::SendReport(relatorio, *saida);
  } catch (const report::EReportEmpty&) {
    // A report without rows is an ordinary case and gets a notice, not an error. Its handler has
    // to stay ahead of the general one, which would otherwise take it.
    core::TExec::ShowMess("Não existe informação para este relatório", "Aviso", {"OK"}, core::MessAviso);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao imprimir: ", e);
  }
}

void TFormFechamentoCaixa_item::ImprimirCartoes() { ImprimirLista(true); }
void TFormFechamentoCaixa_item::ImprimirCarteiras() { ImprimirLista(false); }

// Opens the sale of the current row so that its payment can be changed; reached from the button
// and from a double click on the list. A sale can fill several rows, and any of them leads to the
// same coupon.
void TFormFechamentoCaixa_item::AlterarPagamento() {
  db::TQuery& vendas = conferencia_.sqlVendasFormas;
  if (!vendas.Active() || vendas.IsEmpty()) return;
  TFormConsultaVendas consulta(dm_, this);
  consulta.AbrirCupom(Caixa().Id, static_cast<int>(vendas.FieldByName("COO").AsInteger()),
                      vendas.FieldByName("SERIAL").AsString(), vendas.FieldByName("NOME").AsString());
  ui::ShowModal(consulta);
  // A changed tender changes the result as well as the list.
  Carregar(TabVendasFormas, [this] {
    // Both loads run inside one Carregar call: the list page stays in front, and if reading the
    // list fails, the result is not recalculated.
    conferencia_.CarregarVendasFormas();
    CalcularResultado(vID);
  });
}

}  // namespace cashier
