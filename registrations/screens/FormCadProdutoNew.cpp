/*
 * Product registration screen: searches the products, then adds, edits, clones and saves one
 * through tabbed pages driven by a side menu. Building the pages also fills colunas_, the table
 * tying editors to columns, which clearing, loading and saving all walk. vOperacao ("I" for a new
 * product, "E" for a stored one) must be set before the fields are read, because it decides which
 * columns are collected and whether the save inserts or updates. Code fields share one table of
 * look-ups, used when a code is typed, loaded, cloned or checked. A save runs Checar, then Gravar,
 * then repeats the search; an edit writes the differences from the snapshot taken at load plus the
 * tax columns of the classification.
 */
#include "registrations/screens/FormCadProdutoNew.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/Parametros.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "registrations/CodigosFiscais.h"
#include "registrations/EstoqueProduto.h"
#include "registrations/ProdutoCadastro.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadClassFiscalNew.h"
#include "registrations/screens/FormCadRegistros.h"
#include "registrations/screens/FormCadVendedorNew.h"

namespace registrations {

// Ties one editor to the PRODUTOS column it shows. LimpaCampos, CarregaCampos and ColunasTela all
// loop over these entries, so a plain field added here is cleared, loaded and saved with no
// further code. Decimais matters for Decimal entries alone.
struct TFormCadProdutoNew::TColunaEditor {
  std::string Coluna;
  QWidget* Editor;
  TTipoCampo Tipo;
  int Decimais = 2;
};

namespace {

using T = TTipoCampo;

// Page captions in tab order. The position is also the page number: the menu loop casts it to
// TPagina, so this list, the order of the addTab calls and the enum must change together.
const char* const kPaginas[] = {"DADOS",         "FISCAL",        "CÓD. ANP",       "GRADE",
                                "COMPOSIÇÃO",    "FICHA ITENS",   "APLICAÇÕES",     "PROD. SIMILAR",
                                "TRANSFERÊNCIAS", "ASSOCIAÇÕES"};

// The validator belongs to the editor and is deleted with it. It limits what is typed; text put in
// by setText is not checked, so a stored code with other characters still shows. The editor is
// returned so that calls can be nested.
QLineEdit* Digitos(QLineEdit* edit) {
  // Codes and whole numbers typed by hand: digits only.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

std::string Texto(const QLineEdit* edit) { return edit->text().toStdString(); }

QPushButton* Botao(QWidget* pai, const QString& caption, const char* nome) {
  auto* botao = new QPushButton(caption, pai);
  botao->setObjectName(nome);
  return botao;
}

}  // namespace

// ---------------------------------------------------------------- layout

TFormCadProdutoNew::TFormCadProdutoNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormNewCadPadrao(dm, parent), cad_(cad), consultaCodigo_(dm.RESTDataBase, "sqlCodigo") {
  // The search reads PRODUTOS, and the grid shows the result that SQLPesquisa holds. The current
  // row of that query is the product that edit, clone and the history buttons work on.
  setObjectName("FormCadProdutoNew");
  setWindowTitle(QStringLiteral("Cadastro de Produtos"));
  DefinirPesquisa("PRODUTOS",
                  {{"Descrição", "DESCRICAO", core::TComparacao::Prefixo},
                   {"Cód.", "ID", core::TComparacao::Numero},
                   {"Cód. Barras", "EAN", core::TComparacao::Igual},
                   {"Referência", "REFERENCIA", core::TComparacao::Igual}},
                  "ID");
  GridVales->DefinirColunas({{"ID", "Cód.", 8},
                             {"DESCRICAO", "Descrição", 50},
                             {"VALOR_VENDA", "Preço", 12},
                             {"ESTOQUE", "Estoque", 10},
                             {"EAN", "Cód. Barras", 16}});
  // Display formats are set again after each opening, since they belong to the fields of the data
  // set just opened. Each "#" is an optional digit: 5.5 shows as 5.50 and 5.499 keeps its third
  // decimal.
  SQLPesquisa.AfterOpen = [](db::TDataSet& ds) {
    // Fuel prices carry a third decimal.
    if (db::TField* preco = ds.FindField("VALOR_VENDA")) preco->DisplayFormat = "###,###,##0.00#";
    if (db::TField* estoque = ds.FindField("ESTOQUE")) estoque->DisplayFormat = "###,###,##0.###";
  };
  // Lets eventFilter see the grid's keys first, which is how Ctrl+C clones a product.
  GridVales->installEventFilter(this);

  cbxSituacao = NovaLista(tbQuery, {QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")});
  cbxSituacao->setObjectName("cbxSituacao");
  cbxSituacao->setCurrentIndex(0);
  // Inserted at count() - 1, just before the last item of the search bar, so that item stays at
  // the end.
  LayoutPesquisa()->insertWidget(LayoutPesquisa()->count() - 1, cbxSituacao);

  // The pages scroll when the screen is smaller than they need; their menu
  // stays in sight beside them.
  auto* moldura = new QHBoxLayout(pnlCadastro);
  moldura->setContentsMargins(0, 0, 0, 0);
  auto* menu = new QVBoxLayout();
  moldura->addLayout(menu);
  rolagem_ = new QScrollArea(pnlCadastro);
  rolagem_->setWidgetResizable(true);
  rolagem_->setFrameShape(QFrame::NoFrame);
  auto* conteudo = new QWidget(rolagem_);
  rolagem_->setWidget(conteudo);
  moldura->addWidget(rolagem_, 1);
  pcProduto = new QTabWidget(pnlCadastro);
  pcProduto->setObjectName("pcProduto");
  // The tab bar is hidden because the side menu does its work, including hiding the entries that
  // do not suit the product type.
  pcProduto->tabBar()->hide();
  // NovaPaginaDados has to run first: it assigns colunas_, while the fiscal and ANP pages append
  // to it. Run later, it would throw away the entries they added.
  pcProduto->addTab(NovaPaginaDados(), kPaginas[0]);
  pcProduto->addTab(NovaPaginaFiscal(), QString::fromUtf8(kPaginas[1]));
  pcProduto->addTab(NovaPaginaANP(), QString::fromUtf8(kPaginas[2]));
  NovasPaginasListas();
  // One button for each tab, with i both the tab index and the position in BotoesMenu.
  // BotoesMenu[TabGrade] and the like depend on this match.
  for (int i = 0; i < pcProduto->count(); ++i) {
    auto* botao = Botao(pnlCadastro, QString::fromUtf8(kPaginas[i]), "");
    botao->setObjectName(QStringLiteral("btnMenu%1").arg(i));
    botao->setFlat(true);
    connect(botao, &QPushButton::clicked, this, [this, i] { MostrarPagina(static_cast<TPagina>(i)); });
    menu->addWidget(botao);
    BotoesMenu.push_back(botao);
  }
  menu->addStretch(1);
  auto* edicao = new QVBoxLayout(conteudo);
  edicao->addWidget(pcProduto, 1);
  pnlHistorico = new QWidget(pnlCadastro);
  pnlHistorico->setObjectName("pnlHistorico");
  auto* historico = new QHBoxLayout(pnlHistorico);
  historico->addStretch(1);
  btnDevolucoes = Botao(pnlHistorico, QString::fromUtf8("Devoluções"), "btnDevolucoes");
  btnVendas = Botao(pnlHistorico, QStringLiteral("Vendas (F9)"), "btnVendas");
  btnCompras = Botao(pnlHistorico, QStringLiteral("Compras (F8)"), "btnCompras");
  // The pointers lead to the shared callbacks themselves, so a click uses the value they have at
  // that moment. Whether a button is enabled is settled here once, so a callback has to be
  // assigned before the screen is built for its button to work.
  for (auto [botao, abrir] : {std::pair{btnDevolucoes, &AbrirDevolucoes}, {btnVendas, &AbrirVendas},
                              {btnCompras, &AbrirCompras}}) {
    historico->addWidget(botao);
    botao->setEnabled(static_cast<bool>(*abrir));
    connect(botao, &QPushButton::clicked, this, [this, abrir = abrir] { AbrirHistorico(*abrir); });
  }
  edicao->addWidget(pnlHistorico);
  // Comes after the pages, because the connections need the buttons and editors that the pages
  // create.
  LigarCodigos();

  // Connected only now that BotoesMenu is filled: cbxTipoChange indexes it, and a signal during
  // the building of the pages would read an empty list.
  connect(cbxTipo, &QComboBox::currentIndexChanged, this, [this] { cbxTipoChange(); });
  connect(cbxEstoqueEnt, &QComboBox::currentIndexChanged, this, [this] { cbxTipoChange(); });
  // The side menu's marking follows the page shown.
  auto* TimerJanela = new QTimer(this);
  TimerJanela->setObjectName("TimerJanela");
  connect(TimerJanela, &QTimer::timeout, this, [this] { DestacaBotaoMenu(); });
  TimerJanela->start(500);
  // Needs both the editors and the menu buttons, so it closes the construction.
  LimpaCampos();
}

TFormCadProdutoNew::~TFormCadProdutoNew() {
  // Hiding the dialog takes the focus from its editor; by then the screen's
  // members are gone, so leaving a code editor must reach nothing.
  for (TCampoCodigo* campo : CamposCodigo()) campo->Edit->blockSignals(true);
}

// Pointers to the members, not copies, because BuscaDe recognises a field by its address. A new
// code field must be entered here, to be wired and cleared, and in Buscas, or its first look-up
// throws.
std::vector<TCampoCodigo*> TFormCadProdutoNew::CamposCodigo() {
  return {&Grupo, &SubGrupo, &Unidade, &Fator, &Ficha, &Vendedor, &ClassFisc, &CFOP, &NCM, &CEST, &CodANP};
}

void TFormCadProdutoNew::setVisible(bool visible) {
  // A screen that closes while a code editor has the focus does not look
  // that code up (nor refuse it) on the way out.
  escondendo_ = !visible;
  TFormNewCadPadrao::setVisible(visible);
  escondendo_ = false;
}

QWidget* TFormCadProdutoNew::NovaPaginaDados() {
  auto* pagina = new QWidget(pcProduto);
  pagina->setObjectName("TabDados");
  auto* campos = new QFormLayout(pagina);
  // Three helpers that create an editor, name it and add its row to the form: free text, decimal
  // number, and code with its search button and description. Their order of use is the order on
  // the page.
  auto linha = [&](const QString& rotulo, const char* nome, bool maiusculas = false) {
    QLineEdit* edit = NovoTexto(pagina, maiusculas);
    edit->setObjectName(nome);
    campos->addRow(rotulo, edit);
    return edit;
  };
  auto numero = [&](const QString& rotulo, const char* nome, int decimais) {
    QLineEdit* edit = NovoDecimal(pagina, decimais);
    edit->setObjectName(nome);
    campos->addRow(rotulo, edit);
    return edit;
  };
  // Codes are digits by default; the unit passes false because its key is text.
  auto codigo = [&](const QString& rotulo, const char* nome, bool digitos = true) {
    TCampoCodigo campo = NovoCampoCodigo(pagina, nome);
    if (digitos) Digitos(campo.Edit);
    campos->addRow(rotulo, campo.Painel);
    return campo;
  };

  cbxTipo = NovaLista(pagina, Itens(ItensTipoProduto()));
  cbxTipo->setObjectName("cbxTipo");
  campos->addRow(QStringLiteral("Tipo"), cbxTipo);
  EditID = linha(QStringLiteral("Código"), "EditID");
  ui::SomenteLeitura(EditID);
  EditDescricao = linha(QStringLiteral("Descrição"), "EditDescricao", true);
  EditComplemento = linha(QStringLiteral("Complemento"), "EditComplemento", true);
  EditReferencia = linha(QStringLiteral("Referência"), "EditReferencia", true);
  EditEAN = linha(QStringLiteral("Cód. Barras"), "EditEAN");
  EditLocalizacao = linha(QStringLiteral("Localização"), "EditLocalizacao", true);
  auto* caixas = new QHBoxLayout();
  chkInativo = new QCheckBox(QStringLiteral("Produto Inativo"), pagina);
  chkInativo->setObjectName("chkInativo");
  chkSemLMC = new QCheckBox(QStringLiteral("Sem LMC"), pagina);
  chkSemLMC->setObjectName("chkSemLMC");
  caixas->addWidget(chkInativo);
  caixas->addWidget(chkSemLMC);
  caixas->addStretch(1);
  campos->addRow(QString(), caixas);
  EditComissao = numero(QStringLiteral("Comissão %"), "EditComissao", 2);
  EditKMGarantia = Digitos(linha(QStringLiteral("Prazo KM"), "EditKMGarantia"));
  EditDTGarantia = Digitos(linha(QStringLiteral("Prazo Dias"), "EditDTGarantia"));
  Grupo = codigo(QStringLiteral("Grupo"), "IDGrupo");
  SubGrupo = codigo(QStringLiteral("Sub-Grupo"), "IDSubGrupo");
  Unidade = codigo(QStringLiteral("Unidade"), "Unidade", false);
  Fator = codigo(QStringLiteral("Fator"), "IDFator");
  Ficha = codigo(QStringLiteral("Ficha"), "Ficha");
  Vendedor = codigo(QStringLiteral("Vendedor Vinculado"), "Vendedor");

  cbxEstoqueEnt = NovaLista(pagina, {QStringLiteral("LOJA"), QString::fromUtf8("DEPÓSITO")});
  cbxEstoqueEnt->setObjectName("cbxEstoqueEnt");
  campos->addRow(QStringLiteral("Estoque de Entrada"), cbxEstoqueEnt);
  // A profile with "Não altera estoque" sees the quantities and cannot type them.
  EditEstoque = numero(QStringLiteral("Estoque Loja"), "EditEstoque", 3);
  EditDeposito = numero(QString::fromUtf8("Estoque Depósito"), "EditDeposito", 3);
  EditAvaria = numero(QStringLiteral("Estoque Avaria"), "EditAvaria", 3);
  // Read once, when the page is built. It disables the editors here and also keeps the quantities
  // out of an update in ColunasTela.
  estoqueTravado_ = EstoqueBloqueado(dm_);
  for (QLineEdit* estoque : {EditEstoque, EditDeposito, EditAvaria}) estoque->setEnabled(!estoqueTravado_);
  EditEstoqueMin = numero(QStringLiteral("Estoque Minimo"), "EditEstoqueMin", 3);
  EditPrecoCusto = numero(QStringLiteral("Preço de Custo"), "EditPrecoCusto", 3);
  EditMargem = numero(QStringLiteral("Margem %"), "EditMargem", 2);
  auto* venda = new QHBoxLayout();
  EditPrecoVenda = NovoDecimal(pagina, 3);
  EditPrecoVenda->setObjectName("EditPrecoVenda");
  SpeedButton6 = Botao(pagina, QStringLiteral("Calcular"), "SpeedButton6");
  SpeedButton6->setToolTip(QStringLiteral("Calcular Preço"));
  connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
  venda->addWidget(EditPrecoVenda);
  venda->addWidget(SpeedButton6);
  venda->addStretch(1);
  campos->addRow(QStringLiteral("Preço de Venda"), venda);
  // The parameter changes the caption alone; in both cases the value goes to VL_ATACADO.
  const bool cartao = core::TParametros(dm_.ArquivoParams()).Ligado(core::parametros::ATACAXCART);
  EditAtacado = numero(cartao ? QStringLiteral("Preço Cartão") : QStringLiteral("Preço de Atacado"), "EditAtacado",
                       3);

  // The names must exist as fields of the search result, which CarregaCampos reads with
  // FieldByName, and as columns of PRODUTOS, where the save writes them. An Inteiro entry left
  // empty is stored as null, which suits the links.
  colunas_ = {{"EAN", EditEAN, T::Texto},
              {"DESCRICAO", EditDescricao, T::Texto},
              {"COMPLEMENTO", EditComplemento, T::Texto},
              {"REFERENCIA", EditReferencia, T::Texto},
              {"LOCALIZACAO", EditLocalizacao, T::Texto},
              {"COMISSAO", EditComissao, T::Decimal, 2},
              {"KM_GARANTIA", EditKMGarantia, T::Inteiro},
              {"DT_GARANTIA", EditDTGarantia, T::Inteiro},
              {"ID_FICHA", Ficha.Edit, T::Inteiro},
              {"ID_GRUPO_GERAL", Grupo.Edit, T::Inteiro},
              {"ID_GRUPO", SubGrupo.Edit, T::Inteiro},
              {"UNIDADE", Unidade.Edit, T::Texto},
              {"ID_FATOR", Fator.Edit, T::Inteiro},
              {"ESTOQUE_MIN", EditEstoqueMin, T::Decimal, 3},
              {"VALOR_CUSTO", EditPrecoCusto, T::Decimal, 3},
              {"MARGEM", EditMargem, T::Decimal, 2},
              {"VALOR_VENDA", EditPrecoVenda, T::Decimal, 3},
              {"VL_ATACADO", EditAtacado, T::Decimal, 3},
              {"ID_VENDEDOR", Vendedor.Edit, T::Inteiro}};
  return pagina;
}

QWidget* TFormCadProdutoNew::NovaPaginaFiscal() {
  auto* pagina = new QWidget(pcProduto);
  pagina->setObjectName("TabFiscal");
  auto* campos = new QFormLayout(pagina);
  ClassFisc = NovoCampoCodigo(pagina, "ClassFisc");
  Digitos(ClassFisc.Edit);
  campos->addRow(QStringLiteral("Classificação Fiscal"), ClassFisc.Painel);
  cbxTipoItem = NovaLista(pagina, Itens(ItensTipoItem()));
  cbxTipoItem->setObjectName("cbxTipoItem");
  campos->addRow(QStringLiteral("Tipo do Item"), cbxTipoItem);
  EditCodNatureza = Digitos(NovoTexto(pagina, false));
  EditCodNatureza->setObjectName("EditCodNatureza");
  campos->addRow(QStringLiteral("Cód. Natureza"), EditCodNatureza);
  // Typed (and looked up on leaving) or picked from their lists.
  CFOP = NovoCampoCodigo(pagina, "CFOP");
  campos->addRow(QStringLiteral("CFOP de Saida"), CFOP.Painel);
  NCM = NovoCampoCodigo(pagina, "NCM");
  campos->addRow(QStringLiteral("NCM"), NCM.Painel);
  CEST = NovoCampoCodigo(pagina, "CEST");
  campos->addRow(QStringLiteral("CEST"), CEST.Painel);
  for (TCampoCodigo* campo : {&CFOP, &NCM, &CEST}) Digitos(campo->Edit);
  EditISSAliq = NovoDecimal(pagina, 2);
  EditISSAliq->setObjectName("EditISSAliq");
  campos->addRow(QStringLiteral("% Aliquota ISS"), EditISSAliq);
  EditISSCodServ = NovoTexto(pagina, true);
  EditISSCodServ->setObjectName("EditISSCodServ");
  campos->addRow(QStringLiteral("Cód. Serviço"), EditISSCodServ);
  EditISSItemServ = NovoTexto(pagina, true);
  EditISSItemServ->setObjectName("EditISSItemServ");
  campos->addRow(QStringLiteral("Item Serviço"), EditISSItemServ);

  // NCM and CEST hold digits but are kept as Texto, because as a number a code such as 01012100
  // would lose its leading zero. The CFOP is stored as a whole number.
  colunas_.insert(colunas_.end(), {{"ID_CLASSFISC", ClassFisc.Edit, T::Inteiro},
                                   {"COD_NATUREZA", EditCodNatureza, T::Inteiro},
                                   {"CODIGOCFOP", CFOP.Edit, T::Inteiro},
                                   {"NCM", NCM.Edit, T::Texto},
                                   {"CODIGO_CEST", CEST.Edit, T::Texto},
                                   {"ISS_ALIQ", EditISSAliq, T::Decimal, 2},
                                   {"ISS_CODSERV", EditISSCodServ, T::Texto},
                                   {"ISS_ITEMSERV", EditISSItemServ, T::Texto}});
  return pagina;
}

QWidget* TFormCadProdutoNew::NovaPaginaANP() {
  auto* pagina = new QWidget(pcProduto);
  pagina->setObjectName("TabANP");
  auto* campos = new QFormLayout(pagina);
  campos->addRow(new QLabel(QStringLiteral("Dados da ANP"), pagina));
  CodANP = NovoCampoCodigo(pagina, "CodANP");
  Digitos(CodANP.Edit);
  campos->addRow(QStringLiteral("Cód. ANP"), CodANP.Painel);
  // A negative number of decimals asks for a free text editor; zero or more asks for a decimal one
  // with that many places.
  auto linha = [&](const QString& rotulo, const char* nome, int decimais) {
    QLineEdit* edit = decimais < 0 ? NovoTexto(pagina, true) : NovoDecimal(pagina, decimais);
    edit->setObjectName(nome);
    campos->addRow(rotulo, edit);
    return edit;
  };
  EditUFANP = linha(QStringLiteral("UF"), "EditUFANP", -1);
  EditCODIF = linha(QStringLiteral("CODIF"), "EditCODIF", -1);
  EditAliqCIDE = linha(QStringLiteral("% Aliquota CIDE"), "EditAliqCIDE", 2);
  EditQTempANP = linha(QStringLiteral("Quantidade Temp"), "EditQTempANP", 3);
  EditValorPart = linha(QStringLiteral("Valor Partida GLP"), "EditValorPart", 3);
  EditCodSac = linha(QStringLiteral("Cód. Petrocard"), "EditCodSac", -1);
  colunas_.insert(colunas_.end(), {{"CODANP", CodANP.Edit, T::Texto},
                                   {"UF_ANP", EditUFANP, T::Texto},
                                   {"CODIF", EditCODIF, T::Texto},
                                   {"ALIQCIDE", EditAliqCIDE, T::Decimal, 2},
                                   {"QTEMP_ANP", EditQTempANP, T::Decimal, 3},
                                   {"VALOR_PART", EditValorPart, T::Decimal, 3},
                                   {"COD_SAC", EditCodSac, T::Texto}});
  return pagina;
}

// ---------------------------------------------------------------- side menu

void TFormCadProdutoNew::MostrarPagina(TPagina pagina) {
  pcProduto->setCurrentIndex(pagina);
  // A page is shown from its top, not where the previous product left it.
  rolagem_->verticalScrollBar()->setValue(0);
  rolagem_->horizontalScrollBar()->setValue(0);
  // "GRADE" on a stored product makes it a product with variants.
  if (pagina == TabGrade && vOperacao == "E" && !Aparado(EditID).empty()) {
    cbxTipo->setCurrentIndex(6);
    AbrirListas();
  }
  DestacaBotaoMenu();
}

// Call it after MostrarPagina, never before: that method scrolls the page back to the top, which
// would undo the scrolling done here to bring the editor into sight.
void TFormCadProdutoNew::Focar(QWidget* editor) {
  editor->setFocus();
  rolagem_->ensureWidgetVisible(editor);
}

TFormCadProdutoNew::TPagina TFormCadProdutoNew::PaginaAtual() const {
  return static_cast<TPagina>(pcProduto->currentIndex());
}

// Called on each page change and again by the timer every 500 ms, so a change of tab made without
// MostrarPagina is marked within half a second. The style is set only when it differs, which
// spares a restyling of the buttons at each tick.
void TFormCadProdutoNew::DestacaBotaoMenu() {
  for (int i = 0; i < static_cast<int>(BotoesMenu.size()); ++i) {
    const bool atual = i == pcProduto->currentIndex();
    const QString estilo = atual ? QStringLiteral("color: red; border-bottom: 2px solid red;")
                                 : QStringLiteral("color: black; border-bottom: 2px solid black;");
    QPushButton* botao = BotoesMenu[static_cast<std::size_t>(i)];
    if (botao->styleSheet() != estilo) botao->setStyleSheet(estilo);  // the timer repeats it
  }
}

// Shows the menu entries and the check box that suit the type. The index is the stored type
// number, so 6 brings the grade page and 8 the composition. With nothing selected (-1) it leaves
// all as it was, which after LimpaCampos means these entries are hidden.
void TFormCadProdutoNew::cbxTipoChange() {
  const int tipo = cbxTipo->currentIndex();
  if (tipo < 0) return;
  BotoesMenu[TabGrade]->setVisible(tipo == 6);
  BotoesMenu[Tabcomposicao]->setVisible(tipo == 8);
  BotoesMenu[TabANP]->setVisible(TipoComANP(tipo));
  chkSemLMC->setVisible(tipo == 2);
}

// ---------------------------------------------------------------- search

void TFormCadProdutoNew::btnPesquisaClick() {
  switch (cbxSituacao->currentIndex()) {
    case 1:
      DefinirCondicaoPesquisa("COALESCE(INATIVO, 'N') <> 'S'");
      break;
    case 2:
      DefinirCondicaoPesquisa("INATIVO = 'S'");
      break;
    default:
      DefinirCondicaoPesquisa("");
  }
  Pesquisa();
}

void TFormCadProdutoNew::showEvent(QShowEvent* event) {
  TFormNewCadPadrao::showEvent(event);
  // A window can be shown more than once, for instance after being hidden; the "aberto" property
  // makes the automatic add or edit happen at the first showing alone.
  if (!property("aberto").toBool()) {
    setProperty("aberto", true);
    if (TNota == "S") {
      // The action comes first because Ac_IncluirExecute clears the editors; values set before it
      // would be lost. The NCM text stays even if its look-up finds nothing, and the save then
      // refuses it.
      Ac_Incluir->trigger();
      EditEAN->setText(QString::fromStdString(vEAN));
      NCM.Edit->setText(QString::fromStdString(vNCM));
      if (auto descricao = Descricao(NCM, vNCM)) NCM.Rotulo->setText(QString::fromStdString(*descricao));
      EditDescricao->setText(QString::fromStdString(vDESCRICAO));
    } else if (TNotaRef == "S") {
      // Edits the current row of the search, so whoever opens the screen this way must have that
      // search open on the product.
      Ac_Editar->trigger();
    }
  }
}

bool TFormCadProdutoNew::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == GridVales && evento->type() == QEvent::KeyPress) {
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_C && tecla->modifiers() == Qt::ControlModifier) {
      ClonarProduto();
      // Returning true stops the key here, so the grid does not also act on Ctrl+C.
      return true;
    }
  }
  return TFormNewCadPadrao::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------- clear and load

void TFormCadProdutoNew::MostrarPaineis(bool visivel) {
  for (QGroupBox* painel : {pnlGrade, pnlComposicao, pnlFicha, pnlAplicacao, pnlSimilar}) painel->setVisible(visivel);
  pnlHistorico->setVisible(visivel);
}

TFormCadProdutoNew::TAbrirHistorico TFormCadProdutoNew::AbrirCompras, TFormCadProdutoNew::AbrirVendas,
    TFormCadProdutoNew::AbrirDevolucoes;

void TFormCadProdutoNew::AbrirHistorico(const TAbrirHistorico& abrir) {
  // Does nothing without a callback or a current row. The product is taken from the search row and
  // not from the editors, so text typed but not saved has no effect on it.
  if (!abrir || !SQLPesquisa.Active() || SQLPesquisa.IsEmpty()) return;
  abrir(this, SQLPesquisa.FieldByName("ID").AsInteger(), SQLPesquisa.FieldByName("DESCRICAO").AsString());
}

// F8 and F9 press their buttons anywhere, but not for a product being entered.
void TFormCadProdutoNew::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  TFormNewCadPadrao::FormKeyDown(Key, Shift, Handled);
  constexpr int kF8 = 119, kF9 = 120;
  // The base class has the first say on the key. While a new product is being entered the search
  // row is some other product, and its history would mislead.
  if (Handled || (Key != kF8 && Key != kF9) || (Editando() && vOperacao == "I")) return;
  // The key counts as used even when no callback is assigned or the search is empty.
  Handled = true;
  AbrirHistorico(Key == kF8 ? AbrirCompras : AbrirVendas);
}

// Brings the screen to the state of an empty new product. Changing cbxTipo may run cbxTipoChange
// through its signal, so the menu entries are hidden after that. It also drops the snapshot, which
// is why Ac_EditarExecute takes its own after this call.
void TFormCadProdutoNew::LimpaCampos() {
  cbxTipo->setCurrentIndex(0);
  cbxEstoqueEnt->setCurrentIndex(0);
  cbxTipoItem->setCurrentIndex(-1);
  for (const TColunaEditor& c : colunas_) PorTexto(c.Editor, "");
  for (TCampoCodigo* campo : CamposCodigo()) campo->Limpar();
  // The loop over colunas_ has just emptied these editors; numbers must read as zero and not as
  // blank. Each editor gives its own number of places through the "decimais" property.
  for (QLineEdit* zero : {EditComissao, EditEstoque, EditDeposito, EditAvaria, EditEstoqueMin, EditPrecoCusto,
                          EditMargem, EditPrecoVenda, EditAtacado, EditISSAliq, EditAliqCIDE, EditQTempANP,
                          EditValorPart})
    PorDecimal(zero, 0.0, zero->property("decimais").toInt());
  EditID->clear();
  chkInativo->setChecked(false);
  chkSemLMC->setChecked(false);
  vCSTICMS.clear();
  for (TPagina p : {TabANP, TabFicha, TabGrade, Tabcomposicao}) BotoesMenu[p]->setVisible(false);
  MostrarPaineis(false);
  carregados_.clear();
}

// Clears first, so a null, blank or unknown code leaves both the editor and the description empty.
// A code is shown only together with the description found for it.
void TFormCadProdutoNew::CarregarCodigo(TCampoCodigo& campo, const rtl::Variant& codigo) {
  campo.Limpar();
  if (codigo.IsNull() || rtl::Trim(codigo.AsString()).empty()) return;
  const std::string texto = codigo.AsString();
  if (auto descricao = Descricao(campo, texto)) campo.Definir(texto, *descricao);
}

// Fills the screen from the current search row and expects LimpaCampos to have run. The plain pass
// over colunas_ comes first; the code fields are then looked up again, which replaces the raw text
// of the links.
void TFormCadProdutoNew::CarregaCampos() {
  const db::TQuery& p = SQLPesquisa;
  MostrarPaineis(true);
  const double minimo = p.FieldByName("ESTOQUE_MIN").AsFloat();
  // A minimum of zero means no warning. With a minimum of 5, a stock of 4.5 warns and a stock of
  // exactly 5 does not.
  if (minimo > 0 && p.FieldByName("ESTOQUE").AsFloat() < minimo)
    Aviso("O Produto " + p.FieldByName("DESCRICAO").AsString() + " está com o estoque baixo, quantidade mínima é " +
          rtl::FloatToStr(minimo));

  EditID->setText(QString::fromStdString(p.FieldByName("ID").AsString()));
  long long tipo = -1;
  // TIPO is stored as the text of the list index: "7" selects entry 7, while "", "X" or "11"
  // select nothing, and Checar then asks for a type. As ColunasTela writes the index back,
  // reordering the list would change the meaning of stored products.
  cbxTipo->setCurrentIndex(rtl::TryStrToInt(p.FieldByName("TIPO").AsString(), tipo) && tipo >= 0 && tipo <= 10
                               ? static_cast<int>(tipo)
                               : -1);
  chkSemLMC->setChecked(p.FieldByName("SEM_LMC").AsString() == "S");
  chkInativo->setChecked(p.FieldByName("INATIVO").AsString() == "S");
  for (const TColunaEditor& c : colunas_) {
    const rtl::Variant valor = p.FieldByName(c.Coluna).Value();
    if (c.Tipo == T::Decimal)
      PorDecimal(c.Editor, valor.IsNull() ? rtl::Variant(0.0) : valor, c.Decimais);
    else
      PorTexto(c.Editor, valor.IsNull() ? std::string() : valor.AsString());
  }
  // A null quantity shows as zero. The modified mark is cleared because ColunasTela uses it to
  // tell a typed quantity from a loaded one.
  for (auto [edit, coluna] : {std::pair{EditEstoque, "ESTOQUE"}, {EditDeposito, "QTD_DEPOSITO"}, {EditAvaria, "QTD_AVARIA"}}) {
    PorDecimal(edit, p.FieldByName(coluna).IsNull() ? rtl::Variant(0.0) : p.FieldByName(coluna).Value(), 3);
    edit->setModified(false);
  }
  // Anything other than "DEPÓSITO", null included, shows as LOJA. The comparison and the list text
  // must stay identical, since ColunasTela saves the text shown.
  cbxEstoqueEnt->setCurrentIndex(p.FieldByName("ENTRADA").AsString() == "DEPÓSITO" ? 1 : 0);

  // A link whose row no longer exists is shown empty.
  CarregarCodigo(Ficha, p.FieldByName("ID_FICHA").Value());
  BotoesMenu[TabFicha]->setVisible(!Aparado(Ficha.Edit).empty());
  // The group goes before the sub-group because Descricao searches a sub-group inside the group
  // that stands in the Grupo editor.
  CarregarCodigo(Grupo, p.FieldByName("ID_GRUPO_GERAL").Value());
  CarregarCodigo(SubGrupo, p.FieldByName("ID_GRUPO").Value());
  CarregarCodigo(Unidade, p.FieldByName("UNIDADE").Value());
  CarregarCodigo(Fator, p.FieldByName("ID_FATOR").Value());
  CarregarCodigo(Vendedor, p.FieldByName("ID_VENDEDOR").Value());
  CarregarCodigo(ClassFisc, p.FieldByName("ID_CLASSFISC").Value());
  // Unlike the links above, these four keep their text when the look-up fails; only the
  // description stays blank. The user sees the stored code and ConferirCodigos refuses it at the
  // save.
  for (TCampoCodigo* campo : {&CFOP, &NCM, &CEST, &CodANP})
    if (auto descricao = Descricao(*campo, Texto(campo->Edit))) campo->Rotulo->setText(QString::fromStdString(*descricao));

  long long item = -1;
  // Zero is a real choice here, unlike in the product type, where Checar refuses it. Values
  // outside 0 to 11 select nothing.
  cbxTipoItem->setCurrentIndex(rtl::TryStrToInt(p.FieldByName("TIPO_ITEM").AsString(), item) && item >= 0 &&
                                       item <= 11
                                   ? static_cast<int>(item)
                                   : -1);
  // Called outright because the combo box signals only a change of index: a product of type 0
  // loaded after LimpaCampos would send none.
  cbxTipoChange();
  AbrirListas();
}

// The mode is set before anything reads it, and the base action runs last, once the screen is
// clean. The type is applied again by hand since a combo box already at 0 sends no signal.
void TFormCadProdutoNew::Ac_IncluirExecute() {
  vOperacao = "I";
  MostrarPagina(TabDados);
  LimpaCampos();
  cbxTipoChange();
  TFormNewCadPadrao::Ac_IncluirExecute();
}

void TFormCadProdutoNew::Ac_EditarExecute() {
  // With no product to edit the base action answers alone, and vOperacao and the fields stay as
  // they were.
  if (!SQLPesquisa.Active() || SQLPesquisa.IsEmpty()) {
    TFormNewCadPadrao::Ac_EditarExecute();
    return;
  }
  vOperacao = "E";
  MostrarPagina(TabDados);
  LimpaCampos();
  CarregaCampos();
  // Taken with the same method that collects the values for the save, so both sides of the later
  // comparison have the same form. It must follow CarregaCampos, and vOperacao must already be
  // "E", or the untouched quantities would enter the snapshot.
  carregados_ = ColunasTela();
  // A link whose row no longer exists loads empty; the save then clears it.
  for (auto& [coluna, valor] : carregados_)
    if (coluna.rfind("ID_", 0) == 0 || coluna == "UNIDADE") valor = SQLPesquisa.FieldByName(coluna).Value();
  TFormNewCadPadrao::Ac_EditarExecute();
}

void TFormCadProdutoNew::Ac_CancelarExecute() {
  const bool antes = Editando();
  TFormNewCadPadrao::Ac_CancelarExecute();
  // Closes the dialog with a refusal when it was opened from a note and the base action really
  // ended the edit. If it is still editing afterwards, the screen stays open.
  if (antes && !Editando() && (TNota == "S" || TNotaRef == "S")) reject();
}

// ---------------------------------------------------------------- clone and price

void TFormCadProdutoNew::ClonarProduto() {
  if (!SQLPesquisa.Active() || SQLPesquisa.IsEmpty()) return;
  if (!Pergunta("Deseja Clonar o Produto " + SQLPesquisa.FieldByName("DESCRICAO").AsString() + "?", "Pergunta",
                {"SIM", "NÃO"}))
    return;
  vOperacao = "I";
  MostrarPagina(TabDados);
  LimpaCampos();
  CarregarCodigosDoClone();
  if (Pergunta("Deseja Copiar Também o NCM e CEST Para o Novo Item?", "Pergunta", {"SIM", "NÃO"})) {
    NCM.Edit->setText(QString::fromStdString(SQLPesquisa.FieldByName("NCM").AsString()));
    CEST.Edit->setText(QString::fromStdString(SQLPesquisa.FieldByName("CODIGO_CEST").AsString()));
    for (TCampoCodigo* campo : {&NCM, &CEST})
      if (auto d = Descricao(*campo, Texto(campo->Edit))) campo->Rotulo->setText(QString::fromStdString(*d));
  }
  // The base action is called directly, because the screen's own Ac_IncluirExecute would clear the
  // fields just copied.
  TFormNewCadPadrao::Ac_IncluirExecute();
}

void TFormCadProdutoNew::CarregarCodigosDoClone() {
  const db::TQuery& p = SQLPesquisa;
  long long tipo = -1;
  // An unreadable type leaves the entry 0 set by LimpaCampos, so the user has to choose one before
  // saving.
  if (rtl::TryStrToInt(p.FieldByName("TIPO").AsString(), tipo) && tipo >= 0 && tipo <= 10)
    cbxTipo->setCurrentIndex(static_cast<int>(tipo));
  cbxTipoChange();
  CarregarCodigo(Grupo, p.FieldByName("ID_GRUPO_GERAL").Value());
  CarregarCodigo(SubGrupo, p.FieldByName("ID_GRUPO").Value());
  CarregarCodigo(Unidade, p.FieldByName("UNIDADE").Value());
  CarregarCodigo(ClassFisc, p.FieldByName("ID_CLASSFISC").Value());
  long long item = -1;
  if (rtl::TryStrToInt(p.FieldByName("TIPO_ITEM").AsString(), item) && item >= 0 && item <= 11)
    cbxTipoItem->setCurrentIndex(static_cast<int>(item));
  CFOP.Edit->setText(QString::fromStdString(p.FieldByName("CODIGOCFOP").AsString()));
  if (auto d = Descricao(CFOP, Texto(CFOP.Edit))) CFOP.Rotulo->setText(QString::fromStdString(*d));
}

void TFormCadProdutoNew::SpeedButton6Click() {
  // Works from what is in the editors, saved or not. With no price to offer it explains why and
  // stops.
  const double custo = DecimalDe(EditPrecoCusto, false).AsFloat();
  const double margem = DecimalDe(EditMargem, false).AsFloat();
  const std::optional<double> novo = CalcularPrecoVenda(custo, margem);
  if (!novo) {
    Aviso("Favor informar a margem e o preço de custo.");
    return;
  }
  // The stored price of the product edited; a new one has only the editor's.
  const double atual = vOperacao == "E" && SQLPesquisa.Active() && !SQLPesquisa.IsEmpty()
                           ? SQLPesquisa.FieldByName("VALOR_VENDA").AsFloat()
                           : DecimalDe(EditPrecoVenda, false).AsFloat();
  const int escolha = core::TExec::ShowMess(
      "Novo preço calculado.", "Alteração de Preço",
      {"Atual: " + rtl::FormatFloat("###,###,##0.00", atual), "Novo: " + rtl::FormatFloat("###,###,##0.00", *novo),
       "CANCELAR"},
      core::MessPergunta);
  // Only answer 1 changes the editor; the others leave it as it is. The price is still saved with
  // the rest of the product, not here. It is written with two decimals, although the editor
  // accepts three.
  if (escolha == 1) PorDecimal(EditPrecoVenda, *novo, 2);
}

// ---------------------------------------------------------------- code fields

// How the code of an editor is found, whether typed, loaded, cloned or
// checked by the save: the statement (":C" the code, ":P" the group of a
// sub-group; its first column the description), whether the code is a
// number, the message that refuses a code that does not exist, and the page
// the editor sits on.
struct TFormCadProdutoNew::TBuscaCodigo {
  // A pointer to member names the field without belonging to one screen, so a single static table
  // serves all instances.
  TCampoCodigo TFormCadProdutoNew::*Campo;
  const char* Sql;
  bool Numero;
  const char* Mensagem;
  TPagina Pagina;
};

namespace {
using F = TFormCadProdutoNew;
}  // namespace

const std::vector<TFormCadProdutoNew::TBuscaCodigo>& TFormCadProdutoNew::Buscas() {
  static const std::vector<TBuscaCodigo> buscas = {
      {&F::Grupo, "SELECT DESCRICAO FROM GRUPOSGERAL WHERE ID = :C", true, "Grupo não encontrado.", TabDados},
      {&F::SubGrupo, "SELECT DESCRICAO FROM GRUPOS WHERE CODIGO = :C AND ID_PAI = :P", true,
       "Sub-Grupo não encontrado.", TabDados},
      {&F::Unidade, "SELECT DESCRICAO FROM UNIDADES WHERE UNIDADE = :C", false,
       "Unidade Não Encontrada. As unidades são cadastradas em Cadastros → Unidades de Medida.", TabDados},
      {&F::Fator, "SELECT DESCRICAO FROM FATOR WHERE ID = :C", true, "Fator não Encontrado.", TabDados},
      {&F::Ficha, "SELECT DESCRICAO FROM FICHA WHERE ID = :C", true, "Ficha não Encontrada.", TabDados},
      {&F::Vendedor, "SELECT NOME FROM VENDEDOR WHERE ID = :C", true, "Vendedor não Encontrado.", TabDados},
      {&F::ClassFisc, "SELECT DESCRICAO, ICMS_CST FROM PRODUTOS_CLASSFISC WHERE ID = :C", true,
       "Classificação não Encontrada.", TabFiscal},
      {&F::CFOP, "SELECT CDESCRICAO FROM TCFOP WHERE CFOP = :C", true, "CFOP não Encontrado.", TabFiscal},
      {&F::NCM, "SELECT DESCRICAO FROM COD_NCM WHERE NCM = :C", false, "NCM não Encontrado.", TabFiscal},
      {&F::CEST, "SELECT DESCRICAO FROM COD_CEST WHERE CEST = :C", false, "CEST não Encontrado.", TabFiscal},
      {&F::CodANP, "SELECT PRODUTO FROM COD_ANP WHERE COD = :C", false, "Código ANP não Encontrado.", TabANP},
  };
  return buscas;
}

// Compares addresses, so it must be given one of the screen's own members; a copy of a field would
// match nothing and end in the exception.
const TFormCadProdutoNew::TBuscaCodigo& TFormCadProdutoNew::BuscaDe(const TCampoCodigo& campo) const {
  for (const TBuscaCodigo& busca : Buscas())
    if (&(this->*busca.Campo) == &campo) return busca;
  throw std::logic_error("campo de código sem pesquisa");
}

// Returns the description, or nothing when the code is blank, is not a number where one is needed,
// or has no row. An empty description is still a found code. For the classification it also stores
// the ICMS CST, which Checar uses later.
std::optional<std::string> TFormCadProdutoNew::Descricao(const TCampoCodigo& campo, const std::string& codigo) {
  const std::string texto = rtl::Trim(codigo);
  if (texto.empty()) return std::nullopt;
  const TBuscaCodigo& busca = BuscaDe(campo);
  // A query of the screen's own: no other look-up's statement, parameters
  // or filter can reach it.
  db::TQuery& q = consultaCodigo_;
  q.Close();
  q.SetSQL(busca.Sql);
  if (busca.Numero) {
    long long numero = 0;
    // Text such as "12A" for a numeric code counts as not found, with no query sent to the
    // database.
    if (!rtl::TryStrToInt(texto, numero)) return std::nullopt;
    q.ParamByName("C").SetAsInteger(numero);
  } else {
    q.ParamByName("C").SetAsString(texto);
  }
  // With no group typed the parent is 0. SairDoCodigo and PesquisarCodigo ask for the group before
  // it comes to this.
  if (&campo == &SubGrupo) q.ParamByName("P").SetAsInteger(rtl::StrToIntDef(Aparado(Grupo.Edit), 0));
  q.Open();
  std::optional<std::string> descricao;
  if (!q.IsEmpty()) {
    descricao = q.Fields(0).AsString();
    if (&campo == &ClassFisc) vCSTICMS = q.FieldByName("ICMS_CST").AsString();
  }
  q.Close();
  return descricao;
}

// Runs when the user leaves a code editor or presses Enter in it. It shows the description or
// refuses the code; an empty field is accepted here, as Checar decides what is mandatory.
void TFormCadProdutoNew::SairDoCodigo(TCampoCodigo& campo) {
  // The message box takes the focus from the editor, which may report
  // leaving it again while the first look-up is still answering.
  if (conferindoCodigo_ || escondendo_) return;
  conferindoCodigo_ = true;
  // Lowers the flag on each way out, exceptions included. Left raised, it would silence the
  // look-ups of all code fields from then on.
  struct TFim {
    bool& flag;
    ~TFim() { flag = false; }
  } fim{conferindoCodigo_};

  const std::string codigo = Aparado(campo.Edit);
  if (codigo.empty()) {
    campo.Rotulo->clear();
    if (&campo == &ClassFisc) vCSTICMS.clear();
    return;
  }
  if (&campo == &SubGrupo && Aparado(Grupo.Edit).empty()) {
    Aviso("Selecione primeiro o Grupo.");
    campo.Limpar();
    return;
  }
  if (auto descricao = Descricao(campo, codigo)) {
    campo.Rotulo->setText(QString::fromStdString(*descricao));
    return;
  }
  // Refused: the text stays for the user to correct.
  campo.Rotulo->clear();
  if (&campo == &ClassFisc) vCSTICMS.clear();
  Aviso(BuscaDe(campo).Mensagem);
  // The focus goes back to the refused code. The flag is still raised at this point, so focus
  // changes caused by the message or by this line do not start another look-up.
  campo.Edit->setFocus();
}

// Checks again, at the save, each code that is filled in. Leaving an editor is not enough: after
// the group changes from 1 to 2, a sub-group accepted under 1 is not looked up again until here.
// It stops at the first failure and takes the user to that field. It also refreshes vCSTICMS for
// the test that follows in Checar.
bool TFormCadProdutoNew::ConferirCodigos() {
  for (const TBuscaCodigo& busca : Buscas()) {
    TCampoCodigo& campo = this->*busca.Campo;
    const std::string codigo = Aparado(campo.Edit);
    if (codigo.empty()) continue;
    if (auto descricao = Descricao(campo, codigo)) {
      campo.Rotulo->setText(QString::fromStdString(*descricao));
      continue;
    }
    campo.Rotulo->clear();
    Aviso(busca.Mensagem);
    MostrarPagina(busca.Pagina);
    Focar(campo.Edit);
    return false;
  }
  return true;
}

void TFormCadProdutoNew::PesquisarCodigo(TCampoCodigo& campo) {
  // The choice puts code and description in together, so no look-up is needed for it.
  auto definir = [&campo](const std::string& codigo, const std::string& descricao) {
    campo.Definir(codigo, descricao);
  };
  // The pointer argument is always null and never read; it only carries the type of the screen to
  // open. Since a picked row does not pass through Descricao, the CST of a classification has to
  // be taken from it here.
  auto porTela = [&](auto* tipo, const char* chave, const char* descricao) {
    using TTela = std::remove_pointer_t<decltype(tipo)>;
    EscolherEm<TTela>(dm_, cad_, this, [&](db::TQuery& linha) {
      definir(linha.FieldByName(chave).AsString(), linha.FieldByName(descricao).AsString());
      if (&campo == &ClassFisc) vCSTICMS = linha.FieldByName("ICMS_CST").AsString();
    });
  };
  // Returns false when nothing is chosen, leaving the field as it was. The sub-group list is the
  // one whose statement has a parameter, bound to the group on the screen.
  auto porDialogo = [&](const std::string& sql, std::vector<TCampoDialogo> campos, const QString& titulo,
                        const char* chave, const char* descricao) {
    // Each list opens with its own statement and criteria only.
    db::TQuery q(dm_.RESTDataBase, "sqlListaCodigo");
    q.SetSQL(sql);
    if (&campo == &SubGrupo) q.ParamByName("ID_PAI").SetAsInteger(rtl::StrToIntDef(Aparado(Grupo.Edit), 0));
    if (!PesquisarNoDialogo(dm_, q, campos, titulo)) return false;
    definir(q.FieldByName(chave).AsString(), q.FieldByName(descricao).AsString());
    return true;
  };

  if (&campo == &Ficha) porTela(static_cast<TFormCadFichaNew*>(nullptr), "ID", "DESCRICAO");
  else if (&campo == &Grupo) porTela(static_cast<TFormCadGruposGeralNew*>(nullptr), "ID", "DESCRICAO");
  else if (&campo == &Unidade) porTela(static_cast<TFormCadUnidadesNew*>(nullptr), "UNIDADE", "DESCRICAO");
  else if (&campo == &Fator) porTela(static_cast<TFormCadFatorNew*>(nullptr), "ID", "DESCRICAO");
  else if (&campo == &Vendedor) porTela(static_cast<TFormCadVendedorNew*>(nullptr), "ID", "NOME");
  else if (&campo == &ClassFisc) porTela(static_cast<TFormCadClassFiscalNew*>(nullptr), "ID", "DESCRICAO");
  else if (&campo == &SubGrupo) {
    if (Aparado(Grupo.Edit).empty()) {
      Aviso("Selecione primeiro o Grupo.");
      return;
    }
    porDialogo("SELECT CODIGO, DESCRICAO FROM GRUPOS WHERE ID_PAI = :ID_PAI", {{"CODIGO"}, {"DESCRICAO", "", 60}},
               QStringLiteral("Pesquisa Sub-Grupo"), "CODIGO", "DESCRICAO");
  } else if (&campo == &CFOP) {
    porDialogo("SELECT * FROM TCFOP", {{"CFOP"}, {"CDESCRICAO", "DESCRICAO"}},
               QStringLiteral("Pesquisa Código CFOP"), "CFOP", "CDESCRICAO");
  } else if (&campo == &NCM) {
    porDialogo("SELECT * FROM COD_NCM", {{"NCM"}, {"DESCRICAO"}}, QStringLiteral("Pesquisa Código NCM"), "NCM",
               "DESCRICAO");
  } else if (&campo == &CEST) {
    porDialogo("SELECT * FROM COD_CEST", {{"NCM"}, {"CEST"}, {"DESCRICAO"}}, QStringLiteral("Pesquisa Código CEST"),
               "CEST", "DESCRICAO");
  } else if (&campo == &CodANP) {
    // The state is filled in from the company's record only after an ANP code was really picked;
    // cancelling the list, or typing the code by hand, leaves it alone.
    if (porDialogo("SELECT * FROM COD_ANP", {{"COD", "CÓDIGO"}, {"PRODUTO"}}, QStringLiteral("Pesquisa Código ANP"),
                   "COD", "PRODUTO"))
      EditUFANP->setText(QString::fromStdString(cad_.Contribuinte.FieldByName("UF").AsString()));
  }
}

// The connections capture pointers to members of the screen, which stay valid for its whole life.
// editingFinished comes both on Enter and on loss of focus.
void TFormCadProdutoNew::LigarCodigos() {
  for (TCampoCodigo* campo : CamposCodigo()) {
    connect(campo->Botao, &QToolButton::clicked, this, [this, campo] { PesquisarCodigo(*campo); });
    connect(campo->Edit, &QLineEdit::editingFinished, this, [this, campo] { SairDoCodigo(*campo); });
  }
}

// ---------------------------------------------------------------- save

std::int64_t TFormCadProdutoNew::ProdutoAtual() const { return rtl::StrToIntDef(Aparado(EditID), 0); }

// Collects the screen as pairs of column and value. It serves both as the snapshot at load and as
// the data of the save, so a change in how a value is written here keeps the two comparable.
TColunasValores TFormCadProdutoNew::ColunasTela() const {
  TColunasValores v;
  const int tipo = cbxTipo->currentIndex();
  // Index 3 becomes "3"; no selection and entry 0 both become null. TIPO_ITEM below differs: its
  // entry 0 is stored as 0.
  v.emplace_back("TIPO", tipo > 0 ? rtl::Variant(std::to_string(tipo)) : rtl::Variant());
  v.emplace_back("SEM_LMC", chkSemLMC->isChecked() ? "S" : "N");
  v.emplace_back("INATIVO", chkInativo->isChecked() ? "S" : "N");
  v.emplace_back("ENTRADA", cbxEstoqueEnt->currentIndex() >= 0 ? rtl::Variant(cbxEstoqueEnt->currentText().toStdString())
                                                               : rtl::Variant());
  v.emplace_back("TIPO_ITEM", cbxTipoItem->currentIndex() >= 0 ? rtl::Variant(cbxTipoItem->currentIndex())
                                                              : rtl::Variant());
  // A new product starts with the quantities shown; a stored one takes a
  // quantity only when it was typed here, so that a sale or a move made since
  // the product was loaded is not overwritten by the figure shown.
  const bool novo = vOperacao == "I";
  // Example: the screen loads 10 and a sale then lowers the stock to 8. If the user edits just the
  // description, ESTOQUE is not in the list and 8 stands. A typed 15 is sent and replaces it.
  for (auto [edit, coluna] : {std::pair{EditEstoque, "ESTOQUE"}, {EditDeposito, "QTD_DEPOSITO"}, {EditAvaria, "QTD_AVARIA"}})
    if (novo || (!estoqueTravado_ && edit->isModified())) v.emplace_back(coluna, DecimalDe(edit, false));
  for (const TColunaEditor& c : colunas_) {
    switch (c.Tipo) {
      case T::Inteiro:
        v.emplace_back(c.Coluna, InteiroDe(c.Editor, true));  // an empty link stores null, not 0
        break;
      case T::Decimal:
        v.emplace_back(c.Coluna, DecimalDe(c.Editor, false));
        break;
      default:
        v.emplace_back(c.Coluna, TextoDe(c.Editor));
    }
  }
  return v;
}

// Tests the mandatory fields first, from the first page on, and queries the database only when
// they are all filled. The first failure shows its message, opens the page and puts the focus on
// the editor.
bool TFormCadProdutoNew::Checar() {
  auto recusa = [this](const char* mensagem, TPagina pagina, QWidget* editor) {
    Aviso(mensagem);
    MostrarPagina(pagina);
    Focar(editor);
    return false;
  };
  if (cbxTipo->currentIndex() <= 0) return recusa("Favor Preencher o Tipo", TabDados, cbxTipo);
  if (Aparado(EditDescricao).empty()) return recusa("Favor Preencher a Descrição", TabDados, EditDescricao);
  if (cbxEstoqueEnt->currentIndex() < 0)
    return recusa("Favor Informe o Estoque de Entrada", TabDados, cbxEstoqueEnt);
  if (Aparado(Unidade.Edit).empty()) return recusa("Favor Preencher a Unidade de Venda", TabDados, Unidade.Edit);
  if (Aparado(ClassFisc.Edit).empty())
    return recusa("Favor Preencher a Classificação Fiscal", TabFiscal, ClassFisc.Edit);
  if (cbxTipoItem->currentIndex() < 0) return recusa("Favor Informe o Tipo do Item", TabFiscal, cbxTipoItem);
  if (Aparado(CFOP.Edit).empty()) return recusa("Favor Preencher o CFOP", TabFiscal, CFOP.Edit);
  if (Aparado(NCM.Edit).empty()) return recusa("Favor Preencher o NCM", TabFiscal, NCM.Edit);
  if (Aparado(CEST.Edit).empty()) return recusa("Favor Preencher o CEST", TabFiscal, CEST.Edit);
  const std::string anp = Aparado(CodANP.Edit);
  // The code is mandatory only for the types that TipoComANP accepts; for the rest it may be
  // empty, though a code that was typed is still looked up.
  if (TipoComANP(cbxTipo->currentIndex()) && anp.empty())
    return recusa("Favor Preencher o Código da ANP", TabANP, CodANP.Edit);
  // Must come before the CST test, because it looks the classification up again and so brings
  // vCSTICMS up to date with the code on the screen.
  if (!ConferirCodigos()) return false;
  if (CSTMonofasico(vCSTICMS) && !anp.empty()) {
    db::TQuery q(dm_.RESTDataBase, "sqlAnpMono");
    q.SetSQL("SELECT COD FROM COD_ANP_MONO WHERE COD = :COD");
    q.ParamByName("COD").SetAsString(anp);
    q.Open();
    // Either of two fields on different pages may be the one to correct, so the user is left on
    // the current page and not sent to one of them.
    if (q.IsEmpty()) {
      Aviso("Você indicou uma classificação fiscal com o CST do ICMS monofásico para combustível, mais o código da "
            "ANP escolhido não consta na tabela monofásica, favor corrigir o código ANP ou trocar a classificação "
            "fiscal");
      return false;
    }
  }
  return true;
}

// Writes the product and tells whether it worked. A database error becomes a message and false, so
// Ac_SalvarExecute stops and what was typed remains on the screen.
bool TFormCadProdutoNew::Gravar() {
  const bool inclusao = vOperacao == "I";
  try {
    db::TQuery classe(dm_.RESTDataBase, "sqlClassificacao");
    classe.SetSQL("SELECT * FROM PRODUTOS_CLASSFISC WHERE ID = :ID");
    classe.ParamByName("ID").SetAsInteger(rtl::StrToIntDef(Aparado(ClassFisc.Edit), 0));
    classe.Open();
    if (classe.IsEmpty()) {
      // Deleted since it was typed: the product would lose its tax columns.
      Aviso("Classificação não Encontrada.");
      MostrarPagina(TabFiscal);
      Focar(ClassFisc.Edit);
      return false;
    }
    const TColunasValores tela = ColunasTela();
    // An insert sends all columns; an update sends those that differ from the snapshot, so columns
    // changed elsewhere and untouched here keep their value.
    TColunasValores colunas = inclusao ? tela : Alterados(tela, carregados_);
    // Added in both modes and without comparison: each save copies the tax columns again from the
    // classification, even when the user changed nothing else.
    for (auto& fiscal : ValoresDaClassificacao(classe)) colunas.push_back(std::move(fiscal));
    if (inclusao) {
      // The company's own product: the worksheet and the reports look a
      // product up within the company they work for.
      colunas.emplace_back("ID_CONTRIBUINTE", dm_.EmpresaAtual());
      // The code the database gave to the new product is kept in UltimoID.
      UltimoID = InserirRetornando(cad_.qryProdutosI, "PRODUTOS", colunas, "ID");
      return true;
    }
    const std::string avisoTanques = AlterarComOsTanques(colunas);
    // Shown after the method has returned, with the transaction already committed, so a message
    // box waiting for an answer does not hold it open.
    if (!avisoTanques.empty()) Aviso(avisoTanques);
    return true;
  } catch (const std::exception& e) {
    Erro(std::string(inclusao ? "Erro ao Inserir Produto " : "Erro ao Editar Produto ") + e.what());
    return false;
  }
}

// A shop stock typed here is written to the fuel's only tank too, in the
// same write; a fuel in several tanks is told which to correct.
std::string TFormCadProdutoNew::AlterarComOsTanques(const TColunasValores& colunas) {
  const std::int64_t produto = ProdutoAtual();
  const auto estoque =
      std::find_if(colunas.begin(), colunas.end(), [](const auto& c) { return c.first == "ESTOQUE"; });
  db::TConnection& conexao = dm_.RESTDataBase.StatementConnection();
  db::TTransaction transacao(conexao);
  // Read before the update, as afterwards the row would already hold the new figure.
  // AcompanharTanques needs both the old and the new stock.
  const double antes = conexao.ExecScalar("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", produto}}).AsFloat();
  Alterar(cad_.qryProdutosE, "PRODUTOS", colunas, {{"ID", produto}});
  // ESTOQUE is in the list only when it was typed and may be changed, so an edit that leaves the
  // stock alone does not touch the tanks and gives no notice.
  const std::string aviso = estoque == colunas.end()
                                ? std::string()
                                : AcompanharTanques(conexao, produto, antes, estoque->second.AsFloat());
  // The last step of the write: an exception in the update or in the tanks leaves before it, and
  // Gravar reports the error.
  transacao.Commit();
  return aviso;
}

// Any refusal or error returns early with the edit still open. After a good save the search is run
// again so that the list shows the stored data, and the base action ends the edit.
void TFormCadProdutoNew::Ac_SalvarExecute() {
  if (!Checar()) return;
  DestacaBotaoMenu();
  if (!Gravar()) return;
  MostrarPesquisa();
  btnPesquisaClick();
  TFormNewCadPadrao::Ac_SalvarExecute();
  // Opened from a note, the screen closes with acceptance as soon as the product is stored.
  if (TNota == "S" || TNotaRef == "S") accept();
}

}  // namespace registrations
