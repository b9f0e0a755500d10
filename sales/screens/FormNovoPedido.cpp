/*
 * Runs the item entry of an order: it collects customer, seller, vehicle or table data and product
 * lines in memory, then saves them together. Lines live in pedido_.cdsItem, each with a FLAG
 * telling loaded, altered and newly included rows apart; CarregarItens fills it, the row methods
 * edit it and btnOKClick hands it to GravarPedido. A typed product runs from editBarrasChange
 * (live search, quantity, adjustments) to editBarrasExit (checks) to AdicionarProduto (price and
 * row). The type in pTipoPedido decides which panels, columns and prompts apply. FormShow must
 * prepare the type before loading rows, because a table order finds its FID there.
 */
#include "sales/screens/FormNovoPedido.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/AcessoFuncoes.h"
#include "core/Exec.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/MolduraTela.h"
#include "core/screens/base/PecasCadastro.h"
#include "core/Parametros.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"
#include "registrations/screens/FormCadClienteNew.h"
#include "registrations/screens/Formconsultapreco.h"
#include "sales/CalculosPedido.h"
#include "sales/ConsultasPedido.h"
#include "sales/GravacaoPedido.h"
#include "sales/ImpressosPedido.h"
#include "sales/dmpedido.h"
#include "sales/screens/AjustesPedido.h"
#include "sales/screens/FormSenhaPedido.h"
#include "sales/screens/PecasPedido.h"

namespace sales {

namespace {

using rtl::Currency;

// Business branch value, compared with the company's Ramo, that makes a budget ("D") behave like a
// service order, with the vehicle panels and a mechanic as seller.
constexpr int kRamoOficina = 4;
const QColor kCinzaCancelado(192, 192, 192);

// The rows' grid: cancelled rows in silver, the product kind as its label.
class TModeloItens : public ui::TDataSetModel {
public:
  // Keeps a pointer to the screen's order type instead of a copy: the model is built in the
  // screen's constructor, so a type assigned to pTipoPedido afterwards still reaches the labels.
  // The pointed string has to outlive the model.
  TModeloItens(db::TDataSet* itens, const std::string* tipoPedido, QObject* pai)
      : TDataSetModel(itens, pai), tipoPedido_(tipoPedido) {}

  QVariant data(const QModelIndex& index, int role) const override {
    // Cells are read with RowValue by row number, so painting does not move the data set's current
    // record, which the edit methods rely on as the selected line.
    db::TDataSet* itens = DataSet();
    if (!index.isValid() || !itens || !itens->Active()) return TDataSetModel::data(index, role);
    if (role == Qt::BackgroundRole) {
      const db::TField& cancelado = itens->FieldByName("CANCELADO");
      if (itens->RowValue(index.row(), cancelado.Index()).AsString() == "S") return kCinzaCancelado;
    }
    // The type column alone gets its text replaced, and for the display role only; other roles and
    // columns fall through to the base model, so TIPO_PRODUTO itself stays a number in the data
    // set.
    const db::TField* campo = FieldOfColumn(index.column());
    if (role == Qt::DisplayRole && campo && campo->FieldName() == "TIPO_PRODUTO")
      return Q(Rotulo(static_cast<int>(itens->RowValue(index.row(), campo->Index()).AsInteger())));
    return TDataSetModel::data(index, role);
  }

private:
  // Turns the product kind into the grid's label. A part reads "Peça" on a service order ("O") and
  // "Produto" on the other types; a kind without a case of its own reads "Outros".
  std::string Rotulo(int tipo) const {
    switch (tipo) {
      case kTipoPeca: return *tipoPedido_ == "O" ? "Peça" : "Produto";
      case kTipoCombustivel: return "Combustível";
      case kTipoServico: return "Serviço";
      case kTipoBalanca: return "Balança";
      case kTipoKit: return "KIT";
      case kTipoGrade: return "GRADE";
      default: return "Outros";
    }
  }
  const std::string* tipoPedido_;
};

// Returns the editor it was given, so that creation and upper-case typing can be written as a
// single expression in the layout code.
QLineEdit* Maiusculo(QLineEdit* editor) {
  ui::DigitarMaiusculas(editor);
  return editor;
}

// Creates a borderless row panel and hands its layout back through the reference parameter. The
// object name identifies the panel, and the caller still has to add the returned widget to a
// layout.
QWidget* Linha(QWidget* pai, QHBoxLayout*& layout, const char* nome) {
  auto* painel = new QWidget(pai);
  painel->setObjectName(QString::fromUtf8(nome));
  layout = new QHBoxLayout(painel);
  layout->setContentsMargins(0, 0, 0, 0);
  return painel;
}

void Rotular(QHBoxLayout* layout, QWidget* pai, const char* rotulo, QWidget* editor, int estica = 0) {
  layout->addWidget(NovoRotulo(pai, QString::fromUtf8(rotulo)));
  layout->addWidget(editor, estica);
}

using ui::DataDe;

// Empty or non-numeric text counts as 0, which is why the callers test for a missing customer or
// seller with "< 1" and not with a separate empty check.
long long InteiroDe(const QLineEdit* editor) { return rtl::StrToIntDef(rtl::Trim(S(editor->text())), 0); }

std::string QuantidadeTexto(double qtd) { return rtl::FormatFloat("###,###,###0.000", qtd); }

// Marks a resolution as running for its scope.
class TEmResolucao {
public:
  // livre_ is initialised before the body raises the flag, so it records whether this guard was
  // the first. A second guard on the same flag finds it raised, reports Livre() false, and its
  // method returns at once.
  explicit TEmResolucao(bool& marca) : marca_(marca), livre_(!marca) { marca_ = true; }
  // Only the guard that raised the flag lowers it. If a nested one did so too, the outer
  // resolution would lose its protection halfway through.
  ~TEmResolucao() {
    if (livre_) marca_ = false;
  }
  bool Livre() const { return livre_; }

private:
  bool& marca_;
  bool livre_;
};

}  // namespace

// ======================================================================= layout

TFormNovoPedido::TFormNovoPedido(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent)
    : TFormPadrao(dm, parent),
      sqlProdutos(dm.Conexao, "sqlProdutos"),
      sqlBuscaClientes(dm.Conexao, "sqlBuscaClientes"),
      sqlAplicacoes(dm.Conexao, "sqlAplicacoes"),
      sqlSimilares(dm.Conexao, "sqlSimilares"),
      pedido_(pedido),
      produtos_(dm.Conexao) {
  // The frame's close button goes through close(), the same way out as btnSair.
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormNovoPedido", {1180, 720}, [this] { close(); });
  setWindowTitle(QString::fromUtf8("Lançamento de Itens"));
  LabelTitulo = moldura.Titulo;
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(6, 6, 6, 6);
  MontarCabecalho(this, corpo);
  MontarItens(this, corpo);
  MontarRodape(this, corpo);
  moldura.Layout->addLayout(corpo, 1);
  // The order-wide discount, surcharge and final value work on the same rows as this screen. The
  // total is passed as a function because FTotal changes with each line, and the second callback
  // lets the helper have the totals recomputed after it changes rows.
  ajustes_ = std::make_unique<TAjustesPedido>(this, pedido_.cdsItem, [this] { return FTotal; },
                                              [this] { AtualizarTotais(); });
  // Rows changed by the helper need the same FLAG change as rows edited here, and its discounts go
  // through the same authorisation, so both are handed over as callbacks.
  ajustes_->LinhaAlterada = [this] { MarcarAlterado(); };
  ajustes_->LiberarDesconto = [this](Currency valor, Currency total) { return LiberarDesconto(valor, total); };
}

TFormNovoPedido::~TFormNovoPedido() = default;

void TFormNovoPedido::MontarCabecalho(QWidget* pai, QVBoxLayout* corpo) {
  QHBoxLayout* linha = nullptr;
  corpo->addWidget(Linha(pai, linha, "PanelCliente"));
  EditCliente = NovoEditor(pai, "EditCliente");
  EditCliente->setMaximumWidth(90);
  btnPesquisaCliente = NovoBotao(pai, QStringLiteral("..."), "btnPesquisaCliente");
  btnPesquisaCliente->setFocusPolicy(Qt::NoFocus);  // F2 on the code, or a click
  NomeCliente = Maiusculo(NovoEditor(pai, "NomeCliente"));
  btnCadastrarCliente = NovoBotao(pai, QStringLiteral("Cadastrar Cliente"), "btnCadastrarCliente");
  Rotular(linha, pai, "Cliente", EditCliente);
  linha->addWidget(btnPesquisaCliente);
  linha->addWidget(NomeCliente, 2);
  linha->addWidget(btnCadastrarCliente);

  QHBoxLayout* vendedor = nullptr;
  PanelVendedor = Linha(pai, vendedor, "PanelVendedor");
  LabelVendedor = NovoRotulo(PanelVendedor, QStringLiteral("Vendedor"), "LabelVendedor");
  EditVendedor = NovoEditor(PanelVendedor, "EditVendedor");
  EditVendedor->setMaximumWidth(70);
  btnVendedor = NovoBotao(PanelVendedor, QStringLiteral("..."), "btnVendedor");
  btnVendedor->setFocusPolicy(Qt::NoFocus);  // F2 on the code, or a click
  NomeVendedor = NovoEditor(PanelVendedor, "NomeVendedor");
  NomeVendedor->setReadOnly(true);
  NomeVendedor->setFocusPolicy(Qt::NoFocus);
  vendedor->addWidget(LabelVendedor);
  vendedor->addWidget(EditVendedor);
  vendedor->addWidget(btnVendedor);
  vendedor->addWidget(NomeVendedor, 1);
  linha->addWidget(PanelVendedor, 2);

  // The grid stays hidden until NomeClienteChange finds matches. The model shows sqlBuscaClientes
  // directly, so the grid's selected row is the record EscolherClienteDaGrade reads.
  GridClientes = new core::TGridDados(new ui::TDataSetModel(&sqlBuscaClientes, this), "GridClientes", pai);
  GridClientes->DefinirColunas({{"ID", "Código", 8}, {"CPF_CNPJ", "CPF/CNPJ", 18}, {"RAZAOSOCIAL", "Nome", 40}});
  GridClientes->setMaximumHeight(140);
  GridClientes->hide();
  corpo->addWidget(GridClientes);

  QHBoxLayout* veiculo = nullptr;
  PanelVeiculo = Linha(pai, veiculo, "PanelVeiculo");
  pPlaca = Maiusculo(NovoEditor(PanelVeiculo, "pPlaca"));
  EditKM = NovoEditor(PanelVeiculo, "EditKM");
  EditRenavam = NovoEditor(PanelVeiculo, "EditRenavam");
  EditMarca = Maiusculo(NovoEditor(PanelVeiculo, "EditMarca"));
  EditModelo = Maiusculo(NovoEditor(PanelVeiculo, "EditModelo"));
  EditAno = NovoEditor(PanelVeiculo, "EditAno");
  EditEquip = Maiusculo(NovoEditor(PanelVeiculo, "EditEquip"));
  EditSEquip = Maiusculo(NovoEditor(PanelVeiculo, "EditSEquip"));
  EditAnoEquip = NovoEditor(PanelVeiculo, "EditAnoEquip");
  Rotular(veiculo, PanelVeiculo, "Placa", pPlaca);
  Rotular(veiculo, PanelVeiculo, "KM Atual", EditKM);
  Rotular(veiculo, PanelVeiculo, "Renavam", EditRenavam);
  Rotular(veiculo, PanelVeiculo, "Marca", EditMarca);
  Rotular(veiculo, PanelVeiculo, "Modelo", EditModelo);
  Rotular(veiculo, PanelVeiculo, "Ano", EditAno);
  Rotular(veiculo, PanelVeiculo, "Equipamento", EditEquip);
  Rotular(veiculo, PanelVeiculo, "Nº Série Equip.", EditSEquip);
  Rotular(veiculo, PanelVeiculo, "Ano Equip.", EditAnoEquip);
  btnSalvarVeiculo = NovoBotao(PanelVeiculo, QString::fromUtf8("Salvar Veículo"), "btnSalvarVeiculo");
  veiculo->addWidget(btnSalvarVeiculo);
  corpo->addWidget(PanelVeiculo);

  QHBoxLayout* mesa = nullptr;
  PanelMesa = Linha(pai, mesa, "PanelMesa");
  LabelMesa = NovoRotulo(PanelMesa, QString(), "LabelMesa");
  QFont fonte = LabelMesa->font();
  fonte.setPointSize(fonte.pointSize() + 6);
  fonte.setBold(true);
  LabelMesa->setFont(fonte);
  mesa->addWidget(LabelMesa);
  corpo->addWidget(PanelMesa);

  QHBoxLayout* obs = nullptr;
  corpo->addWidget(Linha(pai, obs, "PanelObs"));
  EditOBS = Maiusculo(NovoEditor(pai, "EditOBS"));
  Rotular(obs, pai, "OBS", EditOBS, 1);
  LabelValidade = NovoRotulo(pai, QStringLiteral("Validade"), "LabelValidade");
  pDataValid = new ui::TDateEdit(QDate::currentDate(), pai);
  pDataValid->setObjectName("pDataValid");
  pDataValid->setCalendarPopup(true);
  pDataValid->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  obs->addWidget(LabelValidade);
  obs->addWidget(pDataValid);
  OpPreco = new QComboBox(pai);
  OpPreco->setObjectName("OpPreco");
  Rotular(obs, pai, "Preço", OpPreco);

  // Opening the customer search takes the focus from the code field, which fires editingFinished.
  // Without the flag, a half-typed code would be resolved, and possibly reported as not found,
  // while the dialog is on its way.
  connect(EditCliente, &QLineEdit::editingFinished, this, [this] {
    if (!pesquisandoCliente_) EditClienteExit();
  });
  connect(btnPesquisaCliente, &QPushButton::clicked, this, &TFormNovoPedido::btnPesquisaClienteClick);
  connect(btnCadastrarCliente, &QPushButton::clicked, this, &TFormNovoPedido::btnCadastrarClienteClick);
  // textEdited fires for typing and not for setText, so filling in the name from a chosen customer
  // does not start the live search.
  connect(NomeCliente, &QLineEdit::textEdited, this, &TFormNovoPedido::NomeClienteChange);
  connect(GridClientes, &QTableView::doubleClicked, this, &TFormNovoPedido::EscolherClienteDaGrade);
  connect(EditVendedor, &QLineEdit::editingFinished, this, &TFormNovoPedido::EditVendedorExit);
  connect(btnVendedor, &QPushButton::clicked, this, &TFormNovoPedido::btnVendedorClick);
  connect(pPlaca, &QLineEdit::editingFinished, this, &TFormNovoPedido::pPlacaExit);
  // editingFinished comes both on Enter and on leaving the field. While the field still has the
  // focus nothing happens; once it has been left, the cursor goes on to the seller or, if that is
  // not available, to the product line.
  connect(EditKM, &QLineEdit::editingFinished, this, [this] {
    if (EditKM->hasFocus()) return;
    FocarVendedorOuBarras();
  });
  connect(btnSalvarVeiculo, &QPushButton::clicked, this, &TFormNovoPedido::btnSalvarVeiculoClick);
  // Changing the price kind reprices the rows already entered, not just the next ones. The check
  // keeps AtualizarPrecos from walking a data set that is not open.
  connect(OpPreco, &QComboBox::currentIndexChanged, this, [this] {
    if (pedido_.cdsItem.Active()) AtualizarPrecos();
  });
}

void TFormNovoPedido::MontarItens(QWidget* pai, QVBoxLayout* corpo) {
  QHBoxLayout* linha = nullptr;
  corpo->addWidget(Linha(pai, linha, "PanelItem"));
  editBarras = Maiusculo(NovoEditor(pai, "editBarras"));
  Rotular(linha, pai, "Produto/Código de Barras - F9 - Preços; Inf. Cód. Prod. - F2", editBarras, 1);
  LabelQtdItem = NovoRotulo(pai, QStringLiteral("Qtd. Item: 1,000"), "LabelQtdItem");
  linha->addWidget(LabelQtdItem);

  QHBoxLayout* aplicacao = nullptr;
  PanelAplicacao = Linha(pai, aplicacao, "PanelAplicacao");
  cbxVeiculo = new QComboBox(PanelAplicacao);
  cbxVeiculo->setObjectName("cbxVeiculo");
  btnLimparVeiculo = NovoBotao(PanelAplicacao, QStringLiteral("X"), "btnLimparVeiculo");
  Rotular(aplicacao, PanelAplicacao, "Aplicação", cbxVeiculo, 1);
  aplicacao->addWidget(btnLimparVeiculo);
  corpo->addWidget(PanelAplicacao);

  GridProdutos = new core::TGridDados(new ui::TDataSetModel(&sqlProdutos, this), "GridProdutos", pai);
  GridProdutos->DefinirColunas({{"ID", "Código", 8}, {"ID_GRADE", "Grade", 12}, {"nome", "Descrição", 40},
                                {"REFERENCIA", "Referência", 16}, {"LOCALIZACAO", "Localização", 12},
                                {"valor_venda", "Preço", 10}, {"VL_ATACADO", "R$ Atacado", 10},
                                {"estoque", "Estoque", 8}});
  GridProdutos->setMaximumHeight(200);
  GridProdutos->hide();
  corpo->addWidget(GridProdutos);

  auto* divisor = new QSplitter(pai);
  // The grid shows the rows held in memory, so lines appear here as soon as they are posted,
  // before anything is saved.
  cxGrid1 = new core::TGridDados(new TModeloItens(&pedido_.cdsItem, &pTipoPedido, this), "cxGrid1", divisor);
  cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  divisor->addWidget(cxGrid1);
  auto* lateral = new QWidget(divisor);
  auto* lateralLayout = new QVBoxLayout(lateral);
  lateralLayout->setContentsMargins(0, 0, 0, 0);
  GridAplicacoes = new core::TGridDados(new ui::TDataSetModel(&sqlAplicacoes, this), "GridAplicacoes", lateral);
  GridAplicacoes->DefinirColunas({{"MARCA_MODELO", "Marca-Modelo", 20}, {"DESCRICAO", "Descrição", 24}});
  GridSimilares = new core::TGridDados(new ui::TDataSetModel(&sqlSimilares, this), "GridSimilares", lateral);
  GridSimilares->DefinirColunas({{"ID", "Código", 8}, {"REFERENCIA", "Referência", 12},
                                 {"DESCRICAO", "Descrição", 24}, {"VALOR_VENDA", "Preço", 10},
                                 {"ESTOQUE", "Estoque", 8}});
  lateralLayout->addWidget(NovoRotulo(lateral, QString::fromUtf8("Aplicações")));
  lateralLayout->addWidget(GridAplicacoes);
  lateralLayout->addWidget(NovoRotulo(lateral, QStringLiteral("Similares")));
  lateralLayout->addWidget(GridSimilares);
  divisor->addWidget(lateral);
  // MostrarPesquisa finds this panel by its object name and uses the result without a null check,
  // so a change of the name has to be made in both places.
  lateral->setObjectName("PanelAplicacoes");
  lateral->hide();
  corpo->addWidget(divisor, 1);

  connect(editBarras, &QLineEdit::textEdited, this, &TFormNovoPedido::editBarrasChange);
  // Leaving the line resolves its text unless the user is going into the product list.
  // resolucaoSuspensa_ covers the move by the Down key, and an open list means a product is still
  // being chosen.
  connect(editBarras, &QLineEdit::editingFinished, this, [this] {
    if (!resolucaoSuspensa_ && GridProdutos->isHidden()) editBarrasExit();
  });
  connect(GridProdutos, &QTableView::doubleClicked, this, &TFormNovoPedido::EscolherProdutoDaGrade);
  connect(cxGrid1, &QTableView::doubleClicked, this, &TFormNovoPedido::AlterarVendedor);
  connect(cxGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& ponto) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Alterar Quantidade"), this, &TFormNovoPedido::AlterarQuantidade);
    menu.addAction(QStringLiteral("Alterar Valor"), this, &TFormNovoPedido::AlterarValor);
    menu.addAction(QStringLiteral("Alterar Vendedor"), this, &TFormNovoPedido::AlterarVendedor);
    menu.exec(cxGrid1->viewport()->mapToGlobal(ponto));
  });
  // Another vehicle repeats the product search with the same text, narrowed to the new model. The
  // "X" button goes back to index 0, the blank entry, and so comes through here as well.
  connect(cbxVeiculo, &QComboBox::currentIndexChanged, this, [this] { editBarrasChange(); });
  connect(btnLimparVeiculo, &QPushButton::clicked, this, [this] { cbxVeiculo->setCurrentIndex(0); });
  // As the cursor moves through the products found, the applications and similar products beside
  // the list follow the current one.
  sqlProdutos.AfterScroll = [this](db::TDataSet&) { MostrarAplicacoes(); };
}

void TFormNovoPedido::MontarRodape(QWidget* pai, QVBoxLayout* corpo) {
  QHBoxLayout* totais = nullptr;
  corpo->addWidget(Linha(pai, totais, "PanelTotais"));
  LabelServicos = NovoRotulo(pai, QStringLiteral("R$ Serv. 0,00"), "LabelServicos");
  LabelPecas = NovoRotulo(pai, QString::fromUtf8("R$ Peças: 0,00"), "LabelPecas");
  LabelTotal = NovoRotulo(pai, QStringLiteral("R$ Total: 0,00"), "LabelTotal");
  QFont fonte = LabelTotal->font();
  fonte.setPointSize(fonte.pointSize() + 8);
  fonte.setBold(true);
  LabelTotal->setFont(fonte);
  totais->addWidget(LabelServicos);
  totais->addWidget(LabelPecas);
  totais->addStretch();
  totais->addWidget(LabelTotal);

  QHBoxLayout* botoes = nullptr;
  corpo->addWidget(Linha(pai, botoes, "PanelBotoes"));
  btnOK = NovoBotao(pai, QStringLiteral("Salvar (F3)"), "btnOK");
  btnValor = NovoBotao(pai, QStringLiteral("Inf. Valor (F5)"), "btnValor");
  btnDesconto = NovoBotao(pai, QStringLiteral("Desconto (F7)"), "btnDesconto");
  btnAcrescimo = NovoBotao(pai, QString::fromUtf8("Acréscimo (F8)"), "btnAcrescimo");
  btnSair = NovoBotao(pai, QStringLiteral("Sair (ESC)"), "btnSair");
  for (QPushButton* b : {btnOK, btnValor, btnDesconto, btnAcrescimo}) botoes->addWidget(b);
  botoes->addStretch();
  botoes->addWidget(btnSair);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnValor, &QPushButton::clicked, this, &TFormNovoPedido::ValorFinalClick);
  connect(btnDesconto, &QPushButton::clicked, this, &TFormNovoPedido::DescontoClick);
  connect(btnAcrescimo, &QPushButton::clicked, this, &TFormNovoPedido::AcrescimoClick);
  connect(btnSair, &QPushButton::clicked, this, [this] { close(); });
}

// ======================================================================= showing

bool TFormNovoPedido::ServicoOuOficina() const {
  // ramo_ is loaded in PrepararTipo, so for a "D" order the answer is meaningful only after that.
  // For example, type "O" is true with any branch, while "D" is true with branch 4 and false with
  // any other.
  return pTipoPedido == "O" || (pTipoPedido == "D" && ramo_ == kRamoOficina);
}

void TFormNovoPedido::FormShow() {
  TFormPadrao::FormShow();
  const core::TParametros params(dm_.ArquivoParams());
  {
    // Clearing and filling the combo changes its index, and each change would otherwise run
    // AtualizarPrecos on whatever rows cdsItem holds at that moment.
    const QSignalBlocker bloqueio(OpPreco);
    OpPreco->clear();
    // The parameter changes the captions only. Index 1 means the VL_ATACADO price in Preco and
    // AtualizarPrecos whether it reads "R$ Cartão" or "R$ ATACADO", so the order of the two
    // entries must be kept.
    if (params.Ligado(core::parametros::ATACAXCART))
      OpPreco->addItems({QString::fromUtf8("R$ À Vista"), QString::fromUtf8("R$ Cartão")});
    else
      OpPreco->addItems({QStringLiteral("R$ VAREJO"), QStringLiteral("R$ ATACADO")});
    OpPreco->setCurrentIndex(0);
  }
  editBarras->setFocus();
  // Reset on each showing, since reject uses it to decide whether to ask about unsaved lines.
  FSalvou = false;
  AtualizarTotais();
  // The type comes before the rows because CarregarMesa sets FID for a table and CarregarItens
  // queries by FID. The seller comes last because it may open a dialog and decides where the focus
  // ends up.
  PrepararTipo();
  CarregarItens();
  PrepararVendedor();
  LabelTitulo->setText(windowTitle());
}

void TFormNovoPedido::CarregarCabecalho(const db::TDataSet& cabecalho) {
  const auto texto = [&cabecalho](const char* campo) { return Q(cabecalho.FieldByName(campo).AsString()); };
  // The plate and vehicle go in before the customer. EditClienteExit looks up the customer's
  // vehicles, and with a plate already present it matches that one instead of opening the vehicle
  // choice.
  pPlaca->setText(texto("PLACA"));
  EditRenavam->setText(texto("RENAVAN"));
  EditMarca->setText(texto("MARCA"));
  EditModelo->setText(texto("MODELO"));
  EditAno->setText(texto("ANO"));
  // On the order header the equipment, its serial number and its year are kept in the
  // SERIAL_CUPOM, MARCA_CUPOM and MODELO_CUPOM columns. The vehicle register uses other names for
  // them, see PreencherVeiculo.
  EditEquip->setText(texto("SERIAL_CUPOM"));
  EditSEquip->setText(texto("MARCA_CUPOM"));
  EditAnoEquip->setText(texto("MODELO_CUPOM"));
  const long long cliente = cabecalho.FieldByName("ID_CLIENTE").AsInteger();
  EditCliente->setText(cliente > 0 ? QString::number(cliente) : QString());
  EditClienteExit();
  // A restaurant order does not take the seller from the header, because PrepararVendedor asks for
  // the waiter on showing. For the other types, EditVendedorExit fills in the name and may ask for
  // the seller's password.
  if (pTipoPedido != "R") {
    const long long vendedor = cabecalho.FieldByName("ID_VENDEDOR").AsInteger();
    EditVendedor->setText(vendedor > 0 ? QString::number(vendedor) : QString());
    EditVendedorExit();
  }
  EditOBS->setText(texto("OBS"));
  EditKM->setText(texto("KM"));
}

void TFormNovoPedido::PrepararTipo() {
  // Has to come first: ServicoOuOficina below depends on ramo_, and the table caption and the
  // kitchen slip use tipoRestaurante_.
  const TEmpresaPedido empresa = EmpresaDoPedido(dm_.RESTDataBase, dm_.EmpresaAtual());
  ramo_ = empresa.Ramo;
  tipoRestaurante_ = empresa.TipoRestaurante;

  const bool veiculo = ServicoOuOficina();
  PanelVeiculo->setVisible(veiculo);
  PanelAplicacao->setVisible(veiculo);
  LabelServicos->setVisible(veiculo);
  LabelPecas->setVisible(veiculo);
  PanelMesa->setVisible(pTipoPedido == "R");
  LabelVendedor->setText(QStringLiteral("Vendedor"));
  pDataValid->setDate(QDate::currentDate());
  // The validity date is offered on budgets alone, and there only with FValidadeDAV on. The date
  // is set to today in all cases, since btnOKClick passes it on even when the field is hidden.
  const bool validade = pTipoPedido == "D" && pedido_.FValidadeDAV;
  pDataValid->setVisible(validade);
  LabelValidade->setVisible(validade);
  if (veiculo) {
    LabelVendedor->setText(QString::fromUtf8("Mecânico"));
    // Each index change of this combo runs a product search, so its signals are held back while it
    // is refilled.
    const QSignalBlocker bloqueio(cbxVeiculo);
    cbxVeiculo->clear();
    // The blank entry carries the model id 0, which editBarrasChange passes to the search when no
    // vehicle is chosen.
    cbxVeiculo->addItem(QString(), 0);
    for (const TModeloVeiculo& modelo : ModelosDeVeiculo(dm_.RESTDataBase))
      cbxVeiculo->addItem(Q(modelo.Marca + " - " + modelo.Modelo), static_cast<qlonglong>(modelo.ID));
  }
  if (pTipoPedido == "R") {
    LabelVendedor->setText(QString::fromUtf8("Garçom"));
    CarregarMesa();
  }
  // The forecast columns of a service order's rows.
  std::vector<core::TGridDados::TColuna> colunas = {
      {"ITEM", "Item", 5},        {"ID_PRODUTO", "Código", 8},   {"DESCRICAO", "Descrição", 34},
      {"DESCRICAO_ADIC", "Complemento", 14}, {"UN", "UN", 4},    {"QTD", "Qtd.", 8},
      {"VALOR", "Valor", 10},     {"vDESCONTO", "Desc.", 9},     {"vACRESCIMO", "Acres.", 9},
      {"TOTAL", "Total", 10},     {"CANCELADO", "Cancelado", 6}, {"TIPO_PRODUTO", "Tipo", 9},
      {"NOMEVENDEDOR", "Vendedor", 14}};
  // The forecast kilometres and date are worked out in PrevisaoTroca, so these two columns are
  // added just where the vehicle panel is shown.
  if (veiculo) {
    colunas.push_back({"KM_F", "KM Previsão", 9});
    colunas.push_back({"DATA_GARANTIA", "DT. Previsão", 10});
  }
  cxGrid1->DefinirColunas(std::move(colunas));
}

void TFormNovoPedido::CarregarMesa() {
  LabelMesa->setText(Q(tipoRestaurante_ + ": " + FMesa));
  // The table number decides the operation. No order found (FID 0) means a new one, "I"; otherwise
  // the table's order is altered, "A", and lines added now join it.
  FID = pedido_.GetIDMesa(FMesa);
  if (FID == 0) {
    pOperacao = "I";
    return;
  }
  pOperacao = "A";
  const std::optional<TPedidoAberto> cabecalho = PedidoAberto(dm_.RESTDataBase, FID, pTipoPedido);
  // Without a header the customer and note fields stay as they are, but FID and the "A" operation
  // already stand.
  if (!cabecalho) return;
  EditCliente->setText(cabecalho->Cliente > 0 ? QString::number(cabecalho->Cliente) : QString());
  EditClienteExit();
  EditOBS->setText(Q(cabecalho->Obs));
}

void TFormNovoPedido::CarregarItens() {
  db::TClientDataSet& itens = pedido_.cdsItem;
  db::TQuery& salvos = pedido_.sqlItem;
  // The grid is detached while rows are replaced, so it does not repaint for each one.
  // EnableControls below must be reached before the user sees the list again.
  itens.DisableControls();
  itens.EmptyDataSet();
  salvos.Close();
  salvos.ParamByName("ID").SetAsInteger(FID);
  salvos.ParamByName("TIPO").SetAsString(pTipoPedido);
  salvos.Open();
  static constexpr const char* kCopiados[] = {
      "VL_CUSTO",     "ID_LOJA",     "ID_PRODUTO",   "ITEM",      "TIPO_PEDIDO",  "QTD",       "UN",
      "VALOR",        "DESCONTO",    "ACRESCIMO",    "CANCELADO", "ID_VENDEDOR",  "TIPO_PRODUTO",
      "DESCRICAO",    "STB",         "ALIQUOTA",     "DESCONTO_RAT", "ACRESCIMO_RAT", "ID_GRADE",
      "DESCRICAO_ADIC", "DATA_GARANTIA", "KM_I",     "KM_F",      "MESA_ORIGEM",  "NOMEVENDEDOR"};
  for (salvos.First(); !salvos.Eof(); salvos.Next()) {
    itens.Append();
    // Fields are copied by name, so a column missing from the list is lost on loading. TOTAL is
    // read by AtualizarTotais but not copied here: the data set has to supply it. flag_cozinha is
    // not carried over either, so a saved row does not bring a kitchen mark with it.
    for (const char* campo : kCopiados) itens.FieldByName(campo).SetValue(salvos.FieldByName(campo).Value());
    itens.FieldByName("ID").SetAsInteger(FID);
    // Marks the row as already stored and unchanged. MarcarAlterado moves it on from this state,
    // and CancelarItem treats it differently from a row that was just typed.
    itens.FieldByName("FLAG").SetAsString(kItemCarregado);
    itens.Post();
  }
  salvos.Close();
  itens.First();
  itens.EnableControls();
  AtualizarTotais();
}

void TFormNovoPedido::PrepararVendedor() {
  // A user tied to a seller works under that seller. The code is resolved first and the field and
  // button are disabled afterwards, so VendedorDisponivel turns false and later focus moves skip
  // the seller.
  const int vinculado = dm_.GetVendedorVinculado(dm_.FIDUsuario);
  if (vinculado > 0 && pTipoPedido != "R") {
    EditVendedor->setText(QString::number(vinculado));
    EditVendedorExit();
    editBarras->setFocus();
    EditVendedor->setEnabled(false);
    btnVendedor->setEnabled(false);
    return;
  }
  if (pTipoPedido == "R") {
    // The waiter is asked for as soon as the screen shows. The code field is then disabled
    // whatever the outcome, while btnVendedor stays enabled for choosing again.
    btnVendedorClick();
    EditVendedor->setEnabled(false);
  } else if (pTipoPedido == "O") {
    pPlaca->setFocus();
  } else if (pedido_.FNaoVendedorPV) {
    editBarras->setFocus();
  } else {
    EditCliente->setFocus();
  }
}

// ======================================================================= customer

std::int64_t TFormNovoPedido::Cliente() const { return InteiroDe(EditCliente); }
std::int64_t TFormNovoPedido::Vendedor() const { return InteiroDe(EditVendedor); }

bool TFormNovoPedido::VendedorDisponivel() const {
  // isVisibleTo asks whether the panel would show within this screen, so the answer is also right
  // before the window itself is visible. Disabled counts as unavailable: focusing a disabled field
  // would do nothing.
  return PanelVendedor->isVisibleTo(this) && EditVendedor->isEnabled();
}

void TFormNovoPedido::FocarVendedorOuBarras() {
  if (VendedorDisponivel())
    EditVendedor->setFocus();
  else
    editBarras->setFocus();
}

void TFormNovoPedido::EditClienteExit() {
  // The resolving methods share this flag. A message or dialog opened while resolving moves the
  // focus and fires editingFinished again, and the guard stops that from starting a second lookup.
  const TEmResolucao resolucao(emResolucao_);
  if (!resolucao.Livre()) return;
  const std::string codigo = rtl::Trim(S(EditCliente->text()));
  // No code, or "0", is an order without a customer and not an error; just the name is cleared,
  // and the vehicle fields are kept.
  if (codigo.empty() || codigo == "0") {
    NomeCliente->clear();
    return;
  }
  // Text that is not a number is looked up as 0. When nothing is found, the code stays in the
  // field and the focus returns to it for correction.
  const std::optional<TClientePedido> cliente = ClienteDoPedido(dm_.RESTDataBase, rtl::StrToIntDef(codigo, 0));
  if (!cliente) {
    Aviso("Código do cliente não encontrado!");
    EditCliente->setFocus();
    return;
  }
  NomeCliente->setText(Q(cliente->Nome));
  AplicarVeiculos(cliente->ID);
  // Goes on to the seller only when the screen is visible, none has been given yet and the field
  // can be used, so loading a header does not move the focus.
  if (isVisible() && Vendedor() < 1 && VendedorDisponivel()) EditVendedor->setFocus();
}

void TFormNovoPedido::AplicarVeiculos(std::int64_t cliente) {
  db::TQuery& veiculos = pedido_.sqlVeiculoCliente;
  veiculos.Close();
  veiculos.ParamByName("ID_CLIENTE").SetAsInteger(cliente);
  veiculos.Open();
  if (veiculos.IsEmpty()) return;
  const std::string placa = rtl::Trim(S(pPlaca->text()));
  // A plate already typed decides by itself: a match among the customer's vehicles fills in the
  // panel, whatever the letter case, and no match leaves the typed data alone. The choice dialog
  // opens only when the plate is empty.
  if (!placa.empty()) {
    if (veiculos.Locate("PLACA", {placa}, {.CaseInsensitive = true})) PreencherVeiculo(veiculos);
    return;
  }
  registrations::TFormVeiculo escolha(veiculos, this);
  // The dialog works on the same query, so the row it leaves current is the vehicle copied to the
  // fields.
  if (ui::ShowModal(escolha) == QDialog::Accepted) PreencherVeiculo(veiculos);
}

void TFormNovoPedido::PreencherVeiculo(const db::TDataSet& veiculo) {
  const auto texto = [&veiculo](const char* campo) { return Q(veiculo.FieldByName(campo).AsString()); };
  pPlaca->setText(texto("PLACA"));
  EditRenavam->setText(texto("RENAVAN"));
  EditMarca->setText(texto("MARCA"));
  EditModelo->setText(texto("MODELO"));
  EditAno->setText(texto("ANO"));
  // The vehicle register names the equipment columns MAQUINA, NUM_SERIE and ANO_MAQ, unlike the
  // order header read in CarregarCabecalho. The kilometres are not touched, as they belong to the
  // order.
  EditEquip->setText(texto("MAQUINA"));
  EditSEquip->setText(texto("NUM_SERIE"));
  EditAnoEquip->setText(texto("ANO_MAQ"));
}

void TFormNovoPedido::btnPesquisaClienteClick() {
  db::TQuery clientes(dm_.RESTDataBase, "sqlClientes");
  PrepararPesquisaClientes(clientes);
  // Must be raised before the dialog takes the focus and lowered after it closes, see the
  // connection of EditCliente in MontarCabecalho.
  pesquisandoCliente_ = true;
  const bool escolhido = registrations::PesquisarNoDialogo(
      dm_, clientes, {{"RAZAOSOCIAL", "Nome", 40}, {"CPF_CNPJ", "CPF/CNPJ", 18}, {"ID", "Código", 8}},
      QStringLiteral("Pesquisa de Clientes"), false, [this](QWidget* pai) { return IncluirCliente(dm_, pai); });
  pesquisandoCliente_ = false;
  if (!escolhido) {
    EditCliente->setFocus();
    return;
  }
  EditCliente->setText(QString::number(clientes.FieldByName("ID").AsInteger()));
  // Code and name come straight from the chosen row, so EditClienteExit and its second lookup are
  // not needed; the vehicles still have to be applied separately.
  NomeCliente->setText(Q(clientes.FieldByName("RAZAOSOCIAL").AsString()));
  AplicarVeiculos(clientes.FieldByName("ID").AsInteger());
  FocarVendedorOuBarras();
}

void TFormNovoPedido::NomeClienteChange() {
  const std::string texto = rtl::Trim(S(NomeCliente->text()));
  if (texto.empty()) {
    // Closing the query as well as hiding the grid makes EscolherClienteDaGrade return early, so
    // an old result cannot be picked after the name was erased.
    sqlBuscaClientes.Close();
    GridClientes->hide();
    return;
  }
  BuscarClientesPorNome(sqlBuscaClientes, texto);
  GridClientes->setVisible(!sqlBuscaClientes.IsEmpty());
}

void TFormNovoPedido::EscolherClienteDaGrade() {
  if (!sqlBuscaClientes.Active() || sqlBuscaClientes.IsEmpty()) return;
  EditCliente->setText(QString::number(sqlBuscaClientes.FieldByName("ID").AsInteger()));
  GridClientes->hide();
  EditClienteExit();
  FocarVendedorOuBarras();
}

void TFormNovoPedido::btnCadastrarClienteClick() {
  const std::optional<std::string> documento = Perguntar(this, "DIGITE O CPF/CNPJ", "DIGITE O CPF/CNPJ");
  if (!documento) return;
  // The document is reduced to its bare characters and searched both that way and formatted, so a
  // customer stored in either form is found and selected instead of being registered twice.
  const std::string numero = core::TExec::RemoveCaractesresEspeciais(*documento);
  const std::optional<std::int64_t> existente =
      ClientePorDocumento(dm_.Conexao, numero, core::TExec::Formata_CNPJ_CPF(numero));
  if (existente) {
    EditCliente->setText(QString::number(*existente));
    EditClienteExit();
    return;
  }
  const std::optional<std::int64_t> novo = IncluirCliente(dm_, this, numero);
  if (!novo) return;
  EditCliente->setText(QString::number(*novo));
  EditClienteExit();
}

void TFormNovoPedido::pPlacaExit() {
  const TEmResolucao resolucao(emResolucao_);
  if (!resolucao.Livre()) return;
  const std::string placa = rtl::Trim(S(pPlaca->text()));
  // An empty or unknown plate leaves the other fields as typed, so a new vehicle can be filled in
  // by hand and stored with btnSalvarVeiculoClick.
  if (placa.empty()) return;
  db::TQuery& veiculo = pedido_.sqlVeiculo;
  veiculo.Close();
  veiculo.ParamByName("PLACA").SetAsString(placa);
  veiculo.Open();
  if (veiculo.IsEmpty()) return;
  PreencherVeiculo(veiculo);
  EditCliente->setText(QString::number(veiculo.FieldByName("ID_CLIENTE").AsInteger()));
  EditClienteExit();
  EditKM->setFocus();
}

void TFormNovoPedido::btnSalvarVeiculoClick() {
  const std::string placa = rtl::Trim(S(pPlaca->text()));
  if (placa.empty() || rtl::Trim(S(EditMarca->text())).empty() || rtl::Trim(S(EditModelo->text())).empty() ||
      rtl::Trim(S(EditAno->text())).empty()) {
    Aviso("Favor Preencher Placa, Marca, Modelo e Ano do Veículo");
    return;
  }
  if (Cliente() < 1 || NomeCliente->text().trimmed().isEmpty()) {
    Aviso("Favor Informar Cliente");
    return;
  }
  // The plate identifies the vehicle. Without an owner it is registered for the current customer;
  // with the same owner there is just a notice; with another owner the user must answer "Sim"
  // (button 0) before it is transferred, and any other answer changes nothing.
  const std::optional<TDonoVeiculo> dono = DonoDoVeiculo(dm_.RESTDataBase, placa);
  db::TConnection& conexao = dm_.RESTDataBase.StatementConnection();
  if (!dono) {
    CadastrarVeiculo(conexao, {placa, S(EditAno->text()), S(EditMarca->text()), S(EditModelo->text()), Cliente()});
    Sucesso("Veiculo Cadastrado com Sucesso");
  } else if (dono->Cliente == Cliente()) {
    Aviso("Veiculo Já Cadastrado Para Este Cliente");
  } else if (core::TExec::ShowMess("Veículo Já Cadastrado Para o Cliente: " + dono->Nome +
                                       " Deseja Alterar Para o Cliente Selecionado?",
                                   "Aviso", {"Sim", "Não"}, core::MessPergunta) == 0) {
    TransferirVeiculo(conexao, placa, Cliente());
    Sucesso("Veiculo Atualizado com Sucesso");
  }
}

// ======================================================================= seller

registrations::TIncluirRegistro TFormNovoPedido::NovoVendedor() {
  // Given to the search dialogs so that a seller can be registered from there; the lambda captures
  // this, so it must not outlive the screen.
  return [this](QWidget* pai) { return IncluirVendedor(dm_, pai); };
}

void TFormNovoPedido::TomarVendedor(std::int64_t id, const std::string& nome) {
  EditVendedor->setText(QString::number(id));
  NomeVendedor->setText(Q(nome));
  // Remembers the accepted code. Without it, the next time the field is left EditVendedorExit
  // would look the seller up again and ask for the password once more.
  vendedorResolvido_ = S(EditVendedor->text());
}

void TFormNovoPedido::EditVendedorExit() {
  const TEmResolucao resolucao(emResolucao_);
  if (!resolucao.Livre()) return;
  const std::string codigo = rtl::Trim(S(EditVendedor->text()));
  // The same code with a name shown has already been accepted. The name is tested too because
  // btnVendedorClick can clear the fields and leave vendedorResolvido_ as it was: typing the same
  // code again must then go through the password.
  if (codigo == vendedorResolvido_ && !NomeVendedor->text().isEmpty()) return;
  // Forgotten before the checks, so that each early return below leaves no seller counted as
  // accepted.
  vendedorResolvido_.clear();
  if (codigo.empty() || codigo == "0") {
    NomeVendedor->clear();
    return;
  }
  const std::optional<TVendedorPedido> vendedor = VendedorDoPedido(dm_.RESTDataBase, rtl::StrToIntDef(codigo, 0));
  if (!vendedor) {
    Aviso("Código do vendedor não encontrado!");
    EditVendedor->clear();
    NomeVendedor->clear();
    if (VendedorDisponivel()) EditVendedor->setFocus();
    return;
  }
  const std::string& senha = vendedor->Senha;
  if (!senha.empty()) {
    // A seller with a password is accepted only when it is typed correctly. Every other result
    // clears code and name, so Vendedor() returns 0 and the order does not carry a seller who was
    // not confirmed.
    const TSenhaDigitada resultado = PedirSenhaVendedor(dm_, this, senha);
    if (resultado != TSenhaDigitada::Correta) {
      if (resultado == TSenhaDigitada::Vazia) Aviso("Senha incorreta");
      EditVendedor->clear();
      NomeVendedor->clear();
      return;
    }
    editBarras->setFocus();
  }
  TomarVendedor(vendedor->ID, vendedor->Nome);
}

void TFormNovoPedido::btnVendedorClick() {
  db::TQuery& vendedores = pedido_.sqlVendedor;
  vendedores.Close();
  if (!registrations::PesquisarNoDialogo(dm_, vendedores, {{"NOME", "Nome", 40}, {"ID", "Código", 8}},
                                         QStringLiteral("Pesquisa de Vendedores"), false, NovoVendedor())) {
    // Giving up the search clears the seller only if the field can be used. A disabled field holds
    // a fixed or confirmed seller, which is kept.
    if (VendedorDisponivel()) {
      EditVendedor->clear();
      NomeVendedor->clear();
      EditVendedor->setFocus();
    }
    return;
  }
  const std::int64_t id = vendedores.FieldByName("ID").AsInteger();
  const std::string nome = vendedores.FieldByName("NOME").AsString();
  const std::string senha = vendedores.FieldByName("SENHA").AsString();
  if (senha.empty()) {
    TomarVendedor(id, nome);
    editBarras->setFocus();
    return;
  }
  // Two answers end the loop. The correct password takes the seller and locks the field, so the
  // code cannot be typed over; an empty one clears the seller and unlocks the field. A wrong or
  // cancelled entry asks again.
  for (;;) {
    switch (PedirSenhaVendedor(dm_, this, senha)) {
      case TSenhaDigitada::Correta:
        TomarVendedor(id, nome);
        EditVendedor->setEnabled(false);
        editBarras->setFocus();
        return;
      case TSenhaDigitada::Vazia:
        EditVendedor->clear();
        NomeVendedor->clear();
        EditVendedor->setEnabled(true);
        return;
      case TSenhaDigitada::Errada:
      case TSenhaDigitada::Cancelada:
        break;  // asked again
    }
  }
}

// ======================================================================= item line

void TFormNovoPedido::MostrarPesquisa(bool mostrar) {
  GridProdutos->setVisible(mostrar);
  // The applications and similar products belong to the vehicle search, so this side panel opens
  // with the product list only where PanelAplicacao is in use.
  findChild<QWidget*>("PanelAplicacoes")->setVisible(mostrar && PanelAplicacao->isVisibleTo(this));
}

void TFormNovoPedido::editBarrasChange() {
  const std::string texto = rtl::UpperCase(S(editBarras->text()));
  // A lone "-" or "+" is a command for the next line's discount or surcharge and not a search
  // text; the called method removes it from the field.
  if (texto == "-") return DescontoItem();
  if (texto == "+") return AcrescimoItem();
  // Text up to the asterisk is the quantity of the next line. Typing "3*" sets FQtd to 3 and
  // empties the field for the product code; "0*" falls back to 1 with a warning. Unreadable text
  // also gives 1, but stays in the field.
  if (const std::size_t asterisco = texto.find('*'); asterisco != std::string::npos) {
    double qtd = 0;
    if (!LerNumero(texto.substr(0, asterisco), qtd)) {
      FQtd = 1;
      core::TExec::ShowMess("Quantidade informada inválida.", "Erro", {"OK"}, core::MessError);
    } else {
      FQtd = qtd > 0 ? qtd : 1;
      LimparCodigo();
      if (qtd <= 0) core::TExec::ShowMess("Quantidade informada inválida.", "Erro", {"OK"}, core::MessAviso);
    }
    LabelQtdItem->setText(Q("Qtd. Item: " + QuantidadeTexto(FQtd)));
    return;
  }
  if (rtl::Trim(texto).empty()) {
    sqlProdutos.Close();
    MostrarPesquisa(false);
    return;
  }
  // The search runs at each keystroke, so the list follows the text. The combo's data is the
  // vehicle model id, or 0 for no filter, also when the combo was never filled.
  TProdutosPedido::Pesquisar(sqlProdutos, rtl::Trim(texto), cbxVeiculo->currentData().toLongLong());
  MostrarPesquisa(!sqlProdutos.IsEmpty());
  if (!sqlProdutos.IsEmpty()) MostrarAplicacoes();
}

void TFormNovoPedido::MostrarAplicacoes() {
  // Also called from AfterScroll, which can come while the query is empty or the vehicle panel is
  // not in use; there is then no product to describe.
  if (!PanelAplicacao->isVisibleTo(this) || !sqlProdutos.Active() || sqlProdutos.IsEmpty()) return;
  const std::int64_t produto = sqlProdutos.FieldByName("ID").AsInteger();
  AbrirAplicacoes(sqlAplicacoes, produto);
  AbrirSimilares(sqlSimilares, produto);
}

void TFormNovoPedido::LimparCodigo() {
  // Erasing the field from code must not count as typing, so the text just handled starts no
  // search of its own.
  const QSignalBlocker bloqueio(editBarras);
  editBarras->clear();
  editBarras->setFocus();
}

void TFormNovoPedido::EscolherProdutoDaGrade() {
  if (!sqlProdutos.Active() || sqlProdutos.IsEmpty()) return;
  const std::string grade = sqlProdutos.FieldByName("ID_GRADE").AsString();
  {
    const QSignalBlocker bloqueio(editBarras);
    // A grid variant is put in by its ID_GRADE and other products by ID, so the lookup can go
    // straight to the variant instead of asking for it.
    editBarras->setText(grade.empty() ? QString::number(sqlProdutos.FieldByName("ID").AsInteger()) : Q(grade));
  }
  // The list has to be hidden before editBarrasExit, which returns without doing anything while
  // GridProdutos is visible. Lowering resolucaoSuspensa_ lets the line resolve normally again
  // after a visit to the list.
  MostrarPesquisa(false);
  resolucaoSuspensa_ = false;
  editBarras->setFocus();
  editBarrasExit();
}

void TFormNovoPedido::PerguntarCodigo() {
  const std::optional<std::string> codigo = Perguntar(this, "Digite o código do produto", "Código do Produto");
  if (!codigo) return;
  MostrarPesquisa(false);
  {
    const QSignalBlocker bloqueio(editBarras);
    editBarras->setText(Q(*codigo));
  }
  editBarrasExit();
}

void TFormNovoPedido::editBarrasExit() {
  const TEmResolucao resolucao(emResolucao_);
  if (!resolucao.Livre()) return;
  const std::string texto = rtl::Trim(S(editBarras->text()));
  // An open list means the text is still a search, so it is not taken as a code yet.
  if (texto.empty() || GridProdutos->isVisible()) return;

  // A comma marks an amount of money and not a code. Typing "25,50" stores 25.5 in FPreco and
  // clears the field; the next product then gets its quantity from that amount. A code containing
  // a comma therefore cannot be looked up here.
  if (texto.find(',') != std::string::npos) {
    double valor = 0;
    if (!LerNumero(texto, valor)) {
      Erro("'" + texto + "' não é um valor válido");
      return;
    }
    FPreco = valor;
    LimparCodigo();
    return;
  }

  std::optional<TProdutoPedido> achado = produtos_.Localizar(texto);
  if (!achado) {
    Aviso("Produto não encontrado");
    LimparCodigo();
    return;
  }
  if (achado->VALOR_VENDA <= Currency()) {
    Aviso("Favor cadastrar o preço do produto!");
    LimparCodigo();
    return;
  }
  // Unless the station allows orders without a seller, the line stops here. The code stays in the
  // field, so after the seller is chosen it can be confirmed again without retyping.
  if (!pedido_.FNaoVendedorPV && Vendedor() < 1) {
    if (EditVendedor->isEnabled()) EditVendedor->setFocus();
    Aviso("Favor informar o vendedor!");
    if (VendedorDisponivel()) btnVendedorClick();
    return;
  }
  if (!PerguntarQuantidade(achado->PorBarras)) return;
  // Dropped before each product, so the data of an earlier color service line cannot set the price
  // or description of this one.
  colorService_.reset();
  // This kind needs its price and description from the PedirColorService hook. If the hook is
  // unset or returns nothing, the product is refused.
  if (achado->TIPO == kTipoColorService) {
    if (PedirColorService) colorService_ = PedirColorService(achado->DESCRICAO);
    if (!colorService_) {
      LimparCodigo();
      Aviso("Favor confirmar os dados do produto para COLOR SERVICE!");
      return;
    }
  }
  // A product with variants found by its general code must have one chosen first. Found by the
  // variant's own code (PorGrade), it is already settled.
  if (achado->TIPO == kTipoGrade && !achado->PorGrade && !EscolherGrade(*achado)) return;
  // Refused only when the stock would go below zero: with 5 in stock, a quantity of 5 leaves 0 and
  // passes, while 6 gives -1 and is refused. The check applies just with FVALIDAESTOQUEPV on.
  if (pedido_.FVALIDAESTOQUEPV && achado->ESTOQUE - FQtd < 0) {
    Aviso("Produto sem estoque!");
    LimparCodigo();
    return;
  }
  AdicionarProduto(*achado);
}

bool TFormNovoPedido::PerguntarQuantidade(bool porBarras) {
  // A scanned barcode must not stop for a question, so it takes the pending quantity, or 1 if that
  // is not positive.
  if (porBarras) {
    if (FQtd <= 0) FQtd = 1;
    return true;
  }
  // A quantity above 1, or an amount waiting in FPreco, was already given by the user and is not
  // asked for again. Otherwise the prompt offers 1, and giving up or an invalid number cancels the
  // line.
  if (FQtd > 1 || FPreco > 0) return true;
  const std::optional<std::string> resposta = Perguntar(this, "Informe a quantidade", "Informe a quantidade", "1");
  if (!resposta) return false;
  double qtd = 0;
  if (!LerNumero(*resposta, qtd) || qtd <= 0) {
    Aviso("Quantidade informada inválida.");
    return false;
  }
  FQtd = qtd;
  return true;
}

bool TFormNovoPedido::EscolherGrade(TProdutoPedido& produto) {
  // The qualifier is required: inside the class the plain name finds this member function, which
  // hides the free one that does the choosing.
  if (sales::EscolherGrade(dm_, produtos_, produto)) return true;
  // When no variant was chosen the code stays selected, so the next code typed or scanned replaces
  // it.
  editBarras->selectAll();
  return false;
}

rtl::Currency TFormNovoPedido::Preco(const TProdutoPedido& produto) const {
  // The order of these tests is the order of precedence: color service, then variant, then
  // deposit, then the price kind chosen. Each special price counts only above zero. A variant
  // price of 12 against a sale price of 10 gives 12; a variant price of 0 gives 10. With a deposit
  // set, the retail or wholesale choice is not consulted.
  if (colorService_) return Currency::FromDouble(colorService_->Preco);
  if (produto.PorGrade) return produto.VALOR_GRADE > Currency() ? produto.VALOR_GRADE : produto.VALOR_VENDA;
  if (pedido_.FDeposito < 1) {
    if (OpPreco->currentIndex() == 1 && produto.VL_ATACADO > Currency()) return produto.VL_ATACADO;
    return produto.VALOR_VENDA;
  }
  const Currency deposito = TProdutosPedido::PrecoDeposito(dm_.Conexao, produto.ID, pedido_.FDeposito);
  return deposito > Currency() ? deposito : produto.VALOR_VENDA;
}

void TFormNovoPedido::PrevisaoTroca(const TProdutoPedido& produto, std::int64_t& kmF, rtl::TDateTime& data) {
  const long long km = InteiroDe(EditKM);
  dm_.LerDataHoje();
  const rtl::TDateTime hoje = dm_.sqlDataHojedata().AsDateTime();
  // The product's own warranty terms avoid the questions. With 40000 km on the vehicle and a
  // KM_GARANTIA of 5000, the change is forecast at 45000 km, and DT_GARANTIA is added to today as
  // days.
  if (produto.KM_GARANTIA > 0) {
    kmF = produto.KM_GARANTIA + km;
    data = hoje.IncDay(produto.DT_GARANTIA);
    return;
  }
  // A cancelled question takes its default, and text that is not a number counts as 0. Cancelling
  // both questions therefore forecasts the present kilometres plus 0 and a date of tomorrow.
  const auto numero = [](const std::optional<std::string>& resposta, const char* padrao) {
    return rtl::StrToIntDef(rtl::Trim(resposta.value_or(padrao)), 0);
  };
  kmF = km + numero(Perguntar(this, "Informe Prazo KM", "Prazo KM troca", "0"), "0");
  data = hoje.IncDay(static_cast<int>(numero(Perguntar(this, "Informe a Nº DIAS troca", "Nº DIAS troca", "1"), "1")));
}

int TFormNovoPedido::ProximoItem() const {
  const db::TClientDataSet& itens = pedido_.cdsItem;
  const int indice = itens.FieldByName("ITEM").Index();
  // Numbering continues from the highest item and not from the row count, so gaps cause no
  // duplicates: items 1, 2 and 4 give 5. Rows are read by number because AdicionarProduto calls
  // this with a new row still unposted, and moving the cursor would disturb it.
  long long maior = 0;
  for (int linha = 0; linha < itens.RecordCount(); ++linha)
    maior = std::max(maior, static_cast<long long>(itens.RowValue(linha, indice).AsInteger()));
  return static_cast<int>(maior + 1);
}

void TFormNovoPedido::AdicionarProduto(TProdutoPedido produto) {
  const Currency valor = Preco(produto);
  double qtd = FQtd > 0 ? FQtd : 1;
  // An amount typed beforehand replaces the quantity, which is worked out from the amount and the
  // unit price. It is used up here, so that it applies to one line.
  if (FPreco > 0) {
    qtd = QuantidadePorValor(FPreco, valor.ToDouble());
    FPreco = 0;
  }
  std::int64_t kmF = 0;
  rtl::TDateTime previsao;
  // The change forecast is for parts on a service order with FPRAZOSOS on; a product whose kind is
  // missing or 0 is treated as a part. Its questions are asked here, before Append, so that no row
  // is left half inserted during a dialog.
  const bool previsaoTroca = pTipoPedido == "O" && pedido_.FPRAZOSOS &&
                             (!produto.TipoInformado || produto.TIPO == kTipoPeca || produto.TIPO == 0);
  if (previsaoTroca) PrevisaoTroca(produto, kmF, previsao);
  // Low stock is only a warning and the line goes on; refusing for lack of stock was decided
  // earlier, in editBarrasExit.
  if (produto.ESTOQUE_MIN > 0 && produto.ESTOQUE < produto.ESTOQUE_MIN)
    Aviso("O Produto " + produto.DESCRICAO + " está com o estoque baixo, quantidade mínima é " +
          rtl::FloatToStr(produto.ESTOQUE_MIN));

  Currency desconto, acrescimo;
  const Currency bruto = valor * qtd;
  // A discount typed by the user comes before the customer's price table. It applies to the whole
  // line: on a gross value of 200,00, 5 with "%" gives 10,00, while 5 with "$" gives 5,00 whatever
  // the quantity.
  if (vDescontoItem > 0) {
    desconto = vTipoDescItem == "$" ? Currency::FromDouble(vDescontoItem) : bruto * (vDescontoItem / 100.0);
  } else {
    const Currency tabela = TProdutosPedido::PrecoTabelaCliente(dm_.RESTDataBase, Cliente(), produto.ID);
    // The customer's table price is expressed as an adjustment and VALOR keeps the normal price.
    // At a price of 10,00 and 3 units, a table price of 8,00 gives a discount of 6,00, and one of
    // 12,00 gives a surcharge of 6,00.
    if (tabela > Currency() && tabela < valor) {
      desconto = (valor - tabela) * qtd;
    } else if (tabela > Currency() && vAcrescimoItem <= 0) {
      // The difference is an amount for the line, so the kind must become "$"; with "%" left from
      // an earlier entry, 6,00 would be applied as six per cent. A surcharge typed by the user is
      // not replaced by the table's.
      vTipoDescItem = "$";
      vAcrescimoItem = ((tabela - valor) * qtd).ToDouble();
    }
  }
  if (vAcrescimoItem > 0)
    acrescimo = vTipoDescItem == "$" ? Currency::FromDouble(vAcrescimoItem) : bruto * (vAcrescimoItem / 100.0);

  std::int64_t idVendedor = Vendedor();
  std::string nomeVendedor = S(NomeVendedor->text());
  // A seller fixed on the product comes before the one in the header, for both the id and the name
  // shown.
  if (produto.ID_VENDEDOR != 0) {
    idVendedor = produto.ID_VENDEDOR;
    nomeVendedor = pedido_.GetVendedor(produto.ID_VENDEDOR);
  }

  db::TClientDataSet& itens = pedido_.cdsItem;
  itens.Append();
  const auto por = [&itens](const char* campo, const rtl::Variant& v) { itens.FieldByName(campo).SetValue(v); };
  // Marks a row that is not stored yet. CancelarItem may delete it outright, and MarcarAlterado
  // leaves this state alone.
  por("FLAG", kItemIncluido);
  por("ITEM", ProximoItem());
  por("ID", 0);
  por("ID_LOJA", 1);
  por("ID_PRODUTO", produto.ID);
  por("DESCRICAO", colorService_ ? colorService_->Descricao : produto.DESCRICAO);
  por("UN", produto.UNIDADE);
  por("TIPO_PRODUTO", produto.TIPO);
  por("TIPO_PEDIDO", pTipoPedido);
  // Marks the row for the kitchen slip, which ImprimirCozinha prints after a restaurant order is
  // saved; products of other kinds get no mark here.
  if (produto.TIPO == kTipoComposicao) por("flag_cozinha", "S");
  por("VL_CUSTO", produto.VALOR_CUSTO);
  por("VALOR", valor);
  por("QTD", qtd);
  por("STB", produto.ICMS_STB);
  por("ALIQUOTA", AliquotaItem(produto.ICMS_STB, produto.ICMS_ALIQ, produto.ISS_ALIQ));
  por("DESCONTO", desconto);
  por("ACRESCIMO", acrescimo);
  por("DESCONTO_RAT", Currency());
  por("ACRESCIMO_RAT", Currency());
  por("ID_VENDEDOR", idVendedor);
  por("NOMEVENDEDOR", nomeVendedor);
  por("CANCELADO", "N");
  if (produto.PorGrade) {
    por("DESCRICAO_ADIC", produto.DESC_GRADE);
    por("ID_GRADE", produto.ID_GRADE);
  }
  por("KM_I", InteiroDe(EditKM));
  por("KM_F", kmF);
  // The date is written only when a forecast was made and is otherwise not set, while KM_F is
  // stored as 0 in that case.
  if (previsaoTroca) por("DATA_GARANTIA", previsao);
  itens.Post();

  // Quantity, amount, adjustments and color service data belong to a single line. They are cleared
  // once the row is posted, so the next product starts with quantity 1 and no adjustment.
  colorService_.reset();
  vDescontoItem = vAcrescimoItem = 0;
  FPreco = 0;
  FQtd = 1;
  LabelQtdItem->setText(QStringLiteral("Qtd. Item: 1,000"));
  AtualizarTotais();
  LimparCodigo();
}

// ======================================================================= rows

void TFormNovoPedido::AtualizarTotais() {
  Currency total, servicos, pecas;
  const db::TClientDataSet& itens = pedido_.cdsItem;
  if (itens.Active()) {
    const int cancelado = itens.FieldByName("CANCELADO").Index();
    const int valor = itens.FieldByName("TOTAL").Index();
    const int tipo = itens.FieldByName("TIPO_PRODUTO").Index();
    for (int linha = 0; linha < itens.RecordCount(); ++linha) {
      // Only rows with "N" count. With a service of 100,00, a part of 50,00 and a cancelled row of
      // 30,00, the total is 150,00. Anything that is not a service adds to the parts, so the two
      // partial sums always make up the total.
      if (itens.RowValue(linha, cancelado).AsString() != "N") continue;
      const Currency t = itens.RowValue(linha, valor).AsCurrency();
      total += t;
      (itens.RowValue(linha, tipo).AsInteger() == kTipoServico ? servicos : pecas) += t;
    }
  }
  // The discount helper reads this value through its callback, so each method that changes a row's
  // amounts has to call AtualizarTotais afterwards.
  FTotal = total.ToDouble();
  LabelTotal->setText(Q("R$ Total: " + FormatarMoeda(total)));
  LabelPecas->setText(Q("R$ Peças: " + FormatarMoeda(pecas)));
  LabelServicos->setText(Q("R$ Serv. " + FormatarMoeda(servicos)));
}

void TFormNovoPedido::MarcarAlterado() {
  db::TField& flag = pedido_.cdsItem.FieldByName("FLAG");
  // Only a loaded row becomes altered. A new row keeps its included mark, as it has yet to be
  // stored as a whole. Call it between Edit and Post, because it writes to the current row.
  if (flag.AsString() == kItemCarregado) flag.SetAsString(kItemAlterado);
}

void TFormNovoPedido::CancelarItem() {
  db::TClientDataSet& itens = pedido_.cdsItem;
  if (itens.IsEmpty()) return;
  if (core::TExec::ShowMess("Confirma o cancelamento do Item", "Pergunta,", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  // A row typed in this session is simply removed. A saved one goes through CancelarItemSalvo when
  // the opener set it, and otherwise through the data module.
  if (itens.FieldByName("FLAG").AsString() == kItemIncluido)
    itens.Delete();
  else if (CancelarItemSalvo)
    CancelarItemSalvo();
  else
    pedido_.CancelarItemAtual();
  AtualizarTotais();
}

void TFormNovoPedido::AlterarQuantidade() {
  db::TClientDataSet& itens = pedido_.cdsItem;
  if (itens.IsEmpty()) return;
  const std::optional<std::string> resposta = Perguntar(this, "Informe a nova quantidade", "Informe a nova quantidade");
  if (!resposta) return;
  double qtd = 0;
  if (!LerNumero(*resposta, qtd) || qtd <= 0) {
    Aviso("Quantidade informada inválida.");
    return;
  }
  // The row enters edit mode only after the answer was checked, so a cancelled or invalid entry
  // leaves it untouched. Just QTD is written: a percentage discount was stored as an amount when
  // the line was added, not as a rate.
  itens.Edit();
  itens.FieldByName("QTD").SetAsFloat(qtd);
  MarcarAlterado();
  itens.Post();
  AtualizarTotais();
}

void TFormNovoPedido::AlterarValor() {
  db::TClientDataSet& itens = pedido_.cdsItem;
  if (itens.IsEmpty()) return;
  // Changing the price by hand depends on the FAlterarPrecoPedido setting and is refused before
  // the question is asked.
  if (!pedido_.FAlterarPrecoPedido) {
    Aviso("Ação Inativa Neste Terminal");
    return;
  }
  const std::optional<std::string> resposta = Perguntar(this, "Informe o Novo Valor", "Informe o Novo Valor");
  if (!resposta) return;
  double valor = 0;
  if (!LerNumero(*resposta, valor) || valor <= 0) {
    Aviso("Valor informado inválido.");
    return;
  }
  itens.Edit();
  itens.FieldByName("VALOR").SetAsCurrency(Currency::FromDouble(valor));
  MarcarAlterado();
  itens.Post();
  AtualizarTotais();
}

void TFormNovoPedido::AlterarVendedor() {
  db::TClientDataSet& itens = pedido_.cdsItem;
  if (itens.IsEmpty()) return;
  // The position is taken before the dialogs and restored before Edit, so the seller goes to the
  // row the user started from even if the cursor moved meanwhile.
  const db::TBookmark linha = itens.GetBookmark();
  db::TQuery& vendedores = pedido_.sqlVendedor;
  vendedores.Close();
  if (!registrations::PesquisarNoDialogo(dm_, vendedores, {{"NOME", "Nome", 40}, {"ID", "Código", 8}},
                                         QStringLiteral("Pesquisa de Vendedores"), false, NovoVendedor()))
    return;
  // The row's seller is changed only by the seller, as in the header.
  const std::string senha = vendedores.FieldByName("SENHA").AsString();
  if (!senha.empty()) {
    const TSenhaDigitada resultado = PedirSenhaVendedor(dm_, this, senha);
    if (resultado == TSenhaDigitada::Vazia) Aviso("Senha incorreta");
    // Unlike the header's seller button, a wrong or cancelled password is not asked again here;
    // the row keeps its seller.
    if (resultado != TSenhaDigitada::Correta) return;
  }
  if (itens.BookmarkValid(linha)) itens.GotoBookmark(linha);
  itens.Edit();
  itens.FieldByName("ID_VENDEDOR").SetAsInteger(vendedores.FieldByName("ID").AsInteger());
  itens.FieldByName("NOMEVENDEDOR").SetAsString(vendedores.FieldByName("NOME").AsString());
  MarcarAlterado();
  itens.Post();
}

void TFormNovoPedido::AtualizarPrecos() {
  db::TClientDataSet& itens = pedido_.cdsItem;
  const db::TBookmark atual = itens.GetBookmark();
  db::TQuery& precos = dm_.QryProduto;
  PrepararPrecos(precos);
  itens.DisableControls();
  for (itens.First(); !itens.Eof(); itens.Next()) {
    // Cancelled rows keep the price they had. The others get the product's current price, which
    // also replaces a value typed through AlterarValor.
    if (itens.FieldByName("CANCELADO").AsString() != "N") continue;
    const TPrecosProduto produto = PrecosDoProduto(precos, itens.FieldByName("ID_PRODUTO").AsInteger());
    // Wholesale applies only where the product has such a price: with a sale price of 10,00 and a
    // wholesale price of 0, the row stays at 10,00 even with index 1 chosen.
    const bool atacado = OpPreco->currentIndex() == 1 && produto.Atacado > Currency();
    const Currency valor = atacado ? produto.Atacado : produto.Venda;
    itens.Edit();
    itens.FieldByName("VALOR").SetAsCurrency(valor);
    MarcarAlterado();
    itens.Post();
  }
  if (itens.BookmarkValid(atual)) itens.GotoBookmark(atual);
  itens.EnableControls();
  AtualizarTotais();
}

// ======================================================================= discounts

namespace {

// The pending per-item adjustment: its kind ("%" or "$") from the kind
// question and the amount typed; nullopt when cancelled or not a number.
std::optional<std::pair<std::string, double>> AjusteItem(QWidget* tela, const std::string& nome,
                                                         const std::string& sinal) {
  // Button 0 is the percentage and any other answer counts as an amount. The kind is asked first
  // because it becomes part of the next question's text.
  const std::string tipo =
      Pergunta("Escola o tipo do " + nome, {"1& % Percentual", "2& $ Valor"}) == 0 ? "%" : "$";
  const std::optional<std::string> resposta =
      Perguntar(tela, "Informe o " + tipo + " do " + nome, sinal + tipo + " do " + nome, "0,00");
  if (!resposta) return std::nullopt;
  double valor = 0;
  // Zero is accepted and amounts to no adjustment, since AdicionarProduto applies only values
  // above zero.
  if (!LerNumero(*resposta, valor) || valor < 0) {
    Erro("'" + *resposta + "' não é um valor válido");
    return std::nullopt;
  }
  return std::make_pair(tipo, valor);
}

}  // namespace

void TFormNovoPedido::DescontoItem() {
  // Both are cleared first, so a discount and a surcharge typed by the user are never pending
  // together, and giving up the question also withdraws an earlier entry.
  vDescontoItem = vAcrescimoItem = 0;
  const auto ajuste = AjusteItem(this, "desconto", "(-)");
  // The sign is removed before the early return, so it does not stay in the product line when the
  // user gives up.
  LimparCodigo();
  if (!ajuste) return;
  vTipoDescItem = ajuste->first;
  vDescontoItem = ajuste->second;
}

void TFormNovoPedido::AcrescimoItem() {
  vDescontoItem = vAcrescimoItem = 0;
  const auto ajuste = AjusteItem(this, "acrescimo", "(+) ");
  LimparCodigo();
  if (!ajuste) return;
  vTipoDescItem = ajuste->first;
  vAcrescimoItem = ajuste->second;
}

void TFormNovoPedido::ZerarRateio() { ajustes_->ZerarRateio(); }
void TFormNovoPedido::DescontoClick() { ajustes_->Desconto(); }
void TFormNovoPedido::AcrescimoClick() { ajustes_->Acrescimo(); }
void TFormNovoPedido::ValorFinalClick() { ajustes_->ValorFinal(); }
bool TFormNovoPedido::RatearDescontoAcrescimo(char tipo, Currency valor) { return ajustes_->Ratear(tipo, valor); }

// The profile's limit, or a supervisor's login above it; a release is logged.
bool TFormNovoPedido::LiberarDesconto(Currency valor, Currency total) {
  int idLiberou = 0;
  std::string liberou;
  const double percentual = dm_.ValidaLiberacao("DESCONTOCF", dm_.xPerfil, idLiberou, liberou);
  // A profile with no limit at all is refused outright; the supervisor's login is offered only to
  // those who may give discounts but asked for more than their limit.
  if (percentual <= 0) {
    Aviso("Acesso não autorizado.");
    return false;
  }
  if (!DescontoCabe(percentual, valor, total)) {
    core::TFormLogin login(dm_, this);
    if (ui::ShowModal(login) != QDialog::Accepted) {
      Aviso("Acesso não autorizado.");
      return false;
    }
    idLiberou = static_cast<int>(login.sqlUsuario.FieldByName("ID").AsInteger());
    liberou = login.sqlUsuario.FieldByName("NOMEUSUARIO").AsString();
    // Logging in is not enough: the supervisor's own profile must hold the same permission, and
    // its limit has to cover the discount as well.
    const double supervisor = core::TAcessoFuncoes(dm_.RESTDataBase, dm_.Conexao)
                                  .LimitePerfil(dm_.RetornaPerfilUsuario(idLiberou), "DESCONTOCF");
    if (supervisor <= 0) {
      Aviso("Acesso negado!");
      return false;
    }
    if (!DescontoCabe(supervisor, valor, total)) {
      Aviso("Desconto máximo autorizado=" + rtl::FormatFloat("###,###,##0.00%", supervisor) + ".");
      return false;
    }
  }
  // A release is logged under whoever is recorded as having authorised it: the person from
  // ValidaLiberacao or the supervisor who logged in. With no one recorded, nothing is logged.
  if (idLiberou > 0) dm_.Log("DESCONTO AUTORIZADO NO PEDIDO: R$ " + FormatarMoeda(valor), 0, idLiberou, liberou);
  return true;
}

// ======================================================================= save

bool TFormNovoPedido::btnOKClick() {
  TCabecalhoPedido c;
  c.TipoPedido = pTipoPedido;
  c.Operacao = pOperacao;
  c.ID = FID;
  c.Mesa = FMesa;
  c.Cliente = Cliente();
  c.Vendedor = Vendedor();
  c.Obs = S(EditOBS->text());
  c.Km = S(EditKM->text());
  c.Placa = S(pPlaca->text());
  c.Renavan = S(EditRenavam->text());
  c.Ano = S(EditAno->text());
  c.Marca = S(EditMarca->text());
  c.Modelo = S(EditModelo->text());
  c.Equipamento = S(EditEquip->text());
  c.SerieEquipamento = S(EditSEquip->text());
  c.AnoEquipamento = S(EditAnoEquip->text());
  c.Validade = DataDe(pDataValid->date());
  std::int64_t numero = 0;
  try {
    // Header and rows are saved in one call. A refusal is shown as a notice and returns to the
    // product line; any other failure is shown as an error. In both cases the screen stays open
    // with its lines, so the user can try again.
    numero = GravarPedido(pedido_, c, pedido_.cdsItem);
  } catch (const ERecusaPedido& e) {
    Aviso(e.what());
    editBarras->setFocus();
    return false;
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao salvar pedido: ") + e.what(), "Erro", {"OK"}, core::MessError);
    return false;
  }
  // The number is kept and the order marked as saved before anything else can fail, so a later
  // closing does not ask to save it again.
  FID = numero;
  FSalvou = true;
  if (pTipoPedido == "R") {
    // The order is already stored at this point, so a printing failure is caught separately: it is
    // reported, and the saving still ends as a success.
    try {
      ImprimirCozinha();
    } catch (const std::exception& e) {
      Erro(std::string("Pedido salvo, mas o pedido da cozinha não foi impresso: ") + e.what());
    }
  }
  core::TExec::ShowMess("PEDIDO Nº " + rtl::FormatFloat("0000000000", static_cast<double>(numero)) +
                            " lançado com sucesso!",
                        "Aviso", {"OK"}, core::MessConfirma);
  accept();
  return true;
}

void TFormNovoPedido::ImprimirCozinha() {
  const db::TClientDataSet& itens = pedido_.cdsItem;
  std::vector<TLinhaCozinha> linhas;
  const auto valor = [&itens](int linha, const char* campo) {
    return itens.RowValue(linha, itens.FieldByName(campo).Index());
  };
  for (int linha = 0; linha < itens.RecordCount(); ++linha) {
    // Cancelled rows with the mark are sent too, with a flag of their own, so the slip can tell
    // them apart.
    if (valor(linha, "flag_cozinha").AsString() != "S") continue;
    linhas.push_back({static_cast<int>(valor(linha, "ITEM").AsInteger()), valor(linha, "DESCRICAO").AsString(),
                      valor(linha, "QTD").AsFloat(), valor(linha, "NOMEVENDEDOR").AsString(),
                      valor(linha, "MESA_ORIGEM").AsString(), valor(linha, "CANCELADO").AsString() == "S"});
  }
  // Without kitchen rows the printer is not loaded, and no empty slip goes out.
  if (linhas.empty()) return;
  const core::TParametros params(dm_.ArquivoParams());
  dm_.CarregaImpressora();
  dm_.EnviarImpressao(LinhasCozinha(
      {params.Texto(core::parametros::TERMINAL), rtl::TDateTime::Now(), tipoRestaurante_, FMesa}, linhas));
}

// ======================================================================= keys and closing

void TFormNovoPedido::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
  if (Handled) return;
  QWidget* foco = focusWidget();
  // Assumed handled until proven otherwise: each case that acts returns directly, and those that
  // do not apply to the current focus break out to the end, where the key is released again.
  Handled = true;
  switch (Key) {
    case kF3: btnOKClick(); return;
    case kF5: ValorFinalClick(); return;
    case kF7: DescontoClick(); return;
    case kF8: AcrescimoClick(); return;
    case kF9: {
      registrations::TFormconsultapreco consulta(dm_, this);
      if (dm_.vLoginWidth > 0 && dm_.vLoginHeight > 0) consulta.resize(dm_.vLoginWidth, dm_.vLoginHeight);
      ui::ShowModal(consulta);
      return;
    }
    case kF2:
      // F2 depends on where the cursor is: customer search, seller search, or typing a product
      // code. Anywhere else the key is left unhandled.
      if (foco == EditCliente) return btnPesquisaClienteClick();
      if (foco == EditVendedor) return btnVendedorClick();
      if (foco == editBarras || foco == EditOBS) return PerguntarCodigo();
      break;
    case kDelete:
      if (foco == cxGrid1) return CancelarItem();
      break;
    case kDown:
      if ((foco == editBarras || foco == EditOBS) && sqlProdutos.Active() && !sqlProdutos.IsEmpty()) {
        MostrarPesquisa(true);
        // Must be set before the focus moves. Leaving the line fires editingFinished, and the
        // partial search text would then be resolved as a code instead of letting the user walk
        // through the list.
        resolucaoSuspensa_ = true;
        GridProdutos->setFocus();
        return;
      }
      if (foco == NomeCliente && GridClientes->isVisible()) {
        GridClientes->setFocus();
        return;
      }
      break;
    default:
      break;
  }
  Handled = false;
}

void TFormNovoPedido::FormKeyPress(QChar& Key) {
  const bool enter = Key == QChar(13), esc = Key == QChar(27);
  // With the product list open, Escape closes just the list and goes back to the line. Clearing
  // Key keeps the press from being handled further and closing the screen.
  if (esc && GridProdutos->isVisible()) {
    Key = QChar();
    MostrarPesquisa(false);
    resolucaoSuspensa_ = false;
    editBarras->setFocus();
    return;
  }
  if (enter && GridClientes->isVisible()) {
    Key = QChar();
    // Enter picks a customer when the cursor is in the list or there is a single match. With
    // several matches it is swallowed and the list stays open.
    if (focusWidget() == GridClientes || sqlBuscaClientes.RecordCount() == 1) EscolherClienteDaGrade();
    return;
  }
  if (enter && GridProdutos->isVisible()) {
    Key = QChar();
    if (focusWidget() == GridProdutos) return EscolherProdutoDaGrade();
    const std::string texto = rtl::Trim(S(editBarras->text()));
    // A product's code typed is that product, whatever the live search lists.
    if (sqlProdutos.RecordCount() == 1 && !produtos_.CodigoDeProduto(texto)) return EscolherProdutoDaGrade();
    long long codigo = 0;
    // With several products listed, a number is taken as a code and other text leaves the list
    // open. For example, Enter on "15" resolves code 15 even if the search lists four products,
    // while a piece of a name waits for a choice.
    if (rtl::TryStrToInt(texto, codigo) && codigo > 0) {
      // The list is closed first for the same reason as in EscolherProdutoDaGrade: editBarrasExit
      // does nothing while it is visible.
      MostrarPesquisa(false);
      resolucaoSuspensa_ = false;
      editBarrasExit();
    }
    return;
  }
  if (enter && focusWidget() == editBarras) {
    // Enter resolves the code and keeps the focus on the line.
    Key = QChar();
    editBarrasExit();
    return;
  }
  TFormPadrao::FormKeyPress(Key);
}

void TFormNovoPedido::reject() {
  // Any row at all leads to the question, including rows that were loaded and not changed, because
  // FSalvou is set only by a successful save.
  if (!FSalvou && pedido_.cdsItem.Active() && pedido_.cdsItem.RecordCount() > 0) {
    switch (core::TExec::ShowMess("Atenção a(s) venda(s) não foram salvas. Deseja Salvar!", "Aviso",
                                  {"SALVAR", "NÃO", "CANCELAR"}, core::MessPergunta)) {
      case 0:
        btnOKClick();  // closes the screen when the order was saved
        return;
      // Staying on the screen means returning without calling the base class. The "NÃO" answer
      // falls out of the switch and closes without saving.
      case 2:
        return;
      default:
        break;
    }
  }
  QDialog::reject();
}

}  // namespace sales
