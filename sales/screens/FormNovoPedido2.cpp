/*
 * Runs a compact order-entry screen that collects priced rows in the shared item list
 * pedido_.cdsItem and hands them to the opener. FormShow starts from an empty list; a code or a
 * search pick then goes through editBarrasExit, QuantidadeEPreco and Acrescentar to become a row.
 * FQtd and FPreco carry a quantity or a target amount typed beforehand until a row has been added.
 * A change to the rows has to be followed by AtualizarTotais, because the adjustments work from
 * FTotal. btnOKClick checks the input and accepts the dialog without writing the order itself.
 */
#include "sales/screens/FormNovoPedido2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"
#include "registrations/screens/FormCadClienteNew.h"
#include "registrations/screens/Formconsultapreco.h"
#include "sales/CalculosPedido.h"
#include "sales/dmpedido.h"
#include "sales/screens/AjustesPedido.h"
#include "sales/screens/PecasPedido.h"

namespace sales {

using rtl::Currency;

// Builds the whole screen in code, then wires signals and the adjustment helper. The two search
// queries are only attached to their grids here; they are opened later, as the user types.
TFormNovoPedido2::TFormNovoPedido2(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent)
    : TFormPadrao(dm, parent),
      sqlProdutos(dm.Conexao, "sqlProdutos"),
      sqlBuscaClientes(dm.Conexao, "sqlBuscaClientes"),
      pedido_(pedido),
      produtos_(dm.Conexao) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormNovoPedido2", {960, 600}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Lançamento"));
  LabelTitulo = moldura.Titulo;
  // The body keeps the other screens' margins and spacing (the frame's
  // layout is flush with its edge and spaces nothing).
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 8, 10, 10);
  corpo->setSpacing(6);
  moldura.Layout->addLayout(corpo, 1);

  PanelCliente = new QWidget(this);
  PanelCliente->setObjectName(QStringLiteral("PanelCliente"));
  auto* painel = new QVBoxLayout(PanelCliente);
  painel->setContentsMargins(0, 0, 0, 0);
  auto* cliente = new QHBoxLayout();
  painel->addLayout(cliente);
  EditCliente = NovoEditor(PanelCliente, "EditCliente");
  NomeCliente = NovoEditor(PanelCliente, "NomeCliente");
  btnPesquisaCliente = NovoBotao(PanelCliente, QStringLiteral("..."), "btnPesquisaCliente");
  btnPesquisaCliente->setFocusPolicy(Qt::NoFocus);  // F2 on the code, or a click
  btnNovoCliente = NovoBotao(PanelCliente, QStringLiteral("NOVO CLIENTE"), "btnNovoCliente");
  EditVAle = NovoEditor(PanelCliente, "EditVAle");
  pPlaca = NovoEditor(PanelCliente, "pPlaca");
  EditKM = NovoEditor(PanelCliente, "EditKM");
  cliente->addWidget(NovoRotulo(PanelCliente, QStringLiteral("Cliente")));
  cliente->addWidget(EditCliente);
  cliente->addWidget(btnPesquisaCliente);
  cliente->addWidget(NomeCliente, 1);
  cliente->addWidget(btnNovoCliente);
  cliente->addWidget(NovoRotulo(PanelCliente, QString::fromUtf8("Nº do VALE")));
  cliente->addWidget(EditVAle);
  cliente->addWidget(NovoRotulo(PanelCliente, QStringLiteral("Placa")));
  cliente->addWidget(pPlaca);
  cliente->addWidget(NovoRotulo(PanelCliente, QStringLiteral("KM")));
  cliente->addWidget(EditKM);
  GridClientes = new core::TGridDados(new ui::TDataSetModel(&sqlBuscaClientes, this), "GridClientes", PanelCliente);
  GridClientes->DefinirColunas({{"ID", "Código", 8}, {"CPF_CNPJ", "CPF/CNPJ", 18}, {"RAZAOSOCIAL", "Nome", 40}});
  GridClientes->setMaximumHeight(160);
  GridClientes->hide();
  painel->addWidget(GridClientes);
  // The customer panel starts hidden, and its state decides more than layout: while it stays
  // hidden, FormShow puts the cursor in the code box and btnOKClick asks for no customer.
  PanelCliente->hide();
  corpo->addWidget(PanelCliente);

  auto* codigo = new QHBoxLayout();
  editBarras = NovoEditor(this, "editBarras");
  LabelProduto = NovoRotulo(this, QString(), "LabelProduto");
  codigo->addWidget(NovoRotulo(this, QString::fromUtf8("Código")));
  codigo->addWidget(editBarras, 1);
  codigo->addWidget(LabelProduto, 2);
  corpo->addLayout(codigo);
  GridProdutos = new core::TGridDados(new ui::TDataSetModel(&sqlProdutos, this), "GridProdutos", this);
  GridProdutos->DefinirColunas({{"ID", "Código", 8}, {"ID_GRADE", "Grade", 12}, {"nome", "Descrição", 40},
                                {"REFERENCIA", "Referência", 16}, {"LOCALIZACAO", "Localização", 12},
                                {"valor_venda", "Preço", 10}, {"VL_ATACADO", "R$ Atacado", 10},
                                {"estoque", "Estoque", 8}});
  GridProdutos->setMaximumHeight(200);
  GridProdutos->hide();
  corpo->addWidget(GridProdutos);

  // The grid shows the module's own item list, not a copy, so rows added by Acrescentar or changed
  // by the adjustments appear in it.
  Grid = new core::TGridDados(new ui::TDataSetModel(&pedido_.cdsItem, this), "Grid", this);
  Grid->DefinirColunas({{"ITEM", "Item", 5},
                        {"ID_PRODUTO", "Código", 8},
                        {"DESCRICAO", "Descrição", 40},
                        {"QTD", "Qtd.", 8},
                        {"VALOR", "Preço", 10},
                        {"TOTAL", "Total", 10},
                        {"CANCELADO", "Canc.", 5}});
  // Cells cannot be typed into. Row changes go through this screen's methods, which recompute the
  // total afterwards; an edit made in the grid would bypass that.
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  corpo->addWidget(Grid, 1);

  auto* rodape = new QHBoxLayout();
  LabelTotal = NovoRotulo(this, QStringLiteral("0,00"), "LabelTotal");
  btnOK = NovoBotao(this, QStringLiteral("(F3) SALVAR PEDIDO"), "btnOK");
  btnSair = NovoBotao(this, QStringLiteral("(ESC) SAIR"), "btnSair");
  btnValor = NovoBotao(this, QStringLiteral("Inf. Valor (F5)"), "btnValor");
  btnDesconto = NovoBotao(this, QStringLiteral("Desconto (F7)"), "btnDesconto");
  btnAcrescimo = NovoBotao(this, QString::fromUtf8("Acréscimo (F8)"), "btnAcrescimo");
  rodape->addWidget(NovoRotulo(this, QStringLiteral("Total")));
  rodape->addWidget(LabelTotal);
  rodape->addStretch();
  for (QPushButton* b : {btnValor, btnDesconto, btnAcrescimo}) rodape->addWidget(b);
  rodape->addWidget(btnOK);
  rodape->addWidget(btnSair);
  corpo->addLayout(rodape);

  // editingFinished fires on Enter and on leaving the box, but not after setText. Code that fills
  // EditCliente itself therefore has to call EditClienteExit, as both customer pickers do.
  connect(EditCliente, &QLineEdit::editingFinished, this, &TFormNovoPedido2::EditClienteExit);
  connect(btnPesquisaCliente, &QPushButton::clicked, this, &TFormNovoPedido2::btnPesquisaClienteClick);
  // textEdited reacts to the user's typing only. EditClienteExit can then write the customer's
  // name with setText without starting a new search and reopening the grid.
  connect(NomeCliente, &QLineEdit::textEdited, this, &TFormNovoPedido2::NomeClienteChange);
  connect(GridClientes, &QTableView::doubleClicked, this, &TFormNovoPedido2::EscolherClienteDaGrade);
  connect(btnNovoCliente, &QPushButton::clicked, this, &TFormNovoPedido2::btnNovoClienteClick);
  // Only the live search hangs on this box's signals. Resolving the code is left to Enter in
  // FormKeyPress and to the grid pick, so merely leaving the box adds no row.
  connect(editBarras, &QLineEdit::textEdited, this, &TFormNovoPedido2::editBarrasChange);
  connect(GridProdutos, &QTableView::doubleClicked, this, &TFormNovoPedido2::EscolherProdutoDaGrade);
  connect(btnOK, &QPushButton::clicked, this, &TFormNovoPedido2::btnOKClick);
  connect(btnSair, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnValor, &QPushButton::clicked, this, &TFormNovoPedido2::ValorFinalClick);
  connect(btnDesconto, &QPushButton::clicked, this, &TFormNovoPedido2::DescontoClick);
  connect(btnAcrescimo, &QPushButton::clicked, this, &TFormNovoPedido2::AcrescimoClick);

  // The helper works on the same item list. It gets the total through a function, so it reads the
  // value current at the time of the call, and a second function to refresh the totals. Both
  // capture this, which is sound because ajustes_ belongs to the screen.
  ajustes_ = std::make_unique<TAjustesPedido>(this, pedido_.cdsItem, [this] { return FTotal; },
                                              [this] { AtualizarTotais(); });
  // Supplies this screen's own discount rule, the limit of the logged-in profile, to the shared
  // adjustment code.
  ajustes_->LiberarDesconto = [this](Currency valor, Currency total) { return LiberarDesconto(valor, total); };
}

// Defined here, where AjustesPedido.h makes TAjustesPedido a complete type, which the owning
// pointer needs in order to delete it.
TFormNovoPedido2::~TFormNovoPedido2() = default;

// Discards whatever cdsItem holds, so rows placed in the list before showing the screen are lost.
// The caption is copied from the window title at this moment; an opener that wants another title
// has to set it beforehand.
void TFormNovoPedido2::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  pedido_.cdsItem.EmptyDataSet();
  AtualizarTotais();
  // isVisibleTo tells whether the panel would be visible once the screen is, so the answer does
  // not depend on the window already being on display.
  if (PanelCliente->isVisibleTo(this))
    EditCliente->setFocus();
  else
    editBarras->setFocus();
}

// Enter picks from a shown search result or resolves the code; Esc hides
// the product search or leaves without a question.
void TFormNovoPedido2::FormKeyPress(QChar& Key) {
  const bool enter = Key == QChar(kEnter), esc = Key == QChar(kEsc);
  // The first Esc only closes the product search and returns to the code box; a further Esc leaves
  // the screen. Clearing Key marks the keystroke as used.
  if (esc && GridProdutos->isVisible()) {
    Key = QChar();
    MostrarPesquisa(false);
    editBarras->setFocus();
    return;
  }
  if (esc) {
    Key = QChar();
    reject();
    return;
  }
  if (!enter) return;
  if (GridClientes->isVisible()) {
    Key = QChar();
    // With several customers listed, Enter typed in the name box picks nothing, because it is
    // unclear which one is meant. The user narrows the list to one or moves into the grid with the
    // down arrow.
    if (focusWidget() == GridClientes || sqlBuscaClientes.RecordCount() == 1) EscolherClienteDaGrade();
    return;
  }
  if (GridProdutos->isVisible()) {
    Key = QChar();
    if (focusWidget() == GridProdutos) return EscolherProdutoDaGrade();
    const std::string texto = rtl::Trim(S(editBarras->text()));
    // A product's code typed is that product, whatever the live search lists.
    if (sqlProdutos.RecordCount() == 1 && !produtos_.CodigoDeProduto(texto)) return EscolherProdutoDaGrade();
    // With several matches, only a positive whole number is taken as a code and resolved, for
    // example "125". Other text, such as part of a description, leaves the list open for a choice.
    long long codigo = 0;
    if (rtl::TryStrToInt(texto, codigo) && codigo > 0) {
      MostrarPesquisa(false);
      editBarrasExit();
    }
    return;
  }
  // Enter in any other control keeps its Key untouched here; only the code box turns it into a
  // resolution.
  if (focusWidget() == editBarras) {
    Key = QChar();
    editBarrasExit();
  }
}

// The base screen gets the key first. Handled is then set in advance so that the cases can simply
// return; a case that finds nothing to do breaks out of the switch and reaches the final line,
// which gives the key back.
void TFormNovoPedido2::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
  if (Handled) return;
  Handled = true;
  switch (Key) {
    case kF3: btnOKClick(); return;
    case kF5: ValorFinalClick(); return;
    case kF7: DescontoClick(); return;
    case kF8: AcrescimoClick(); return;
    case kDown:
      // The arrow also reopens a search that Esc has hidden, since hiding the grid leaves its
      // query open. Once LimparCodigo has closed the query there is nothing to reopen.
      if (editBarras->hasFocus() && sqlProdutos.Active() && !sqlProdutos.IsEmpty()) {
        MostrarPesquisa(true);
        GridProdutos->setFocus();
        return;
      }
      if (NomeCliente->hasFocus() && GridClientes->isVisible()) {
        GridClientes->setFocus();
        return;
      }
      break;
    // F2 depends on the focus: the customer look-up from the customer's code or name box, the
    // product look-up from anywhere else.
    case kF2:
      if (EditCliente->hasFocus() || NomeCliente->hasFocus()) return btnPesquisaClienteClick();
      return PesquisarProduto();
    case kF9: {
      registrations::TFormconsultapreco consulta(dm_, this);
      ui::ShowModal(consulta);
      return;
    }
    case kDelete:
      if (Grid->hasFocus()) return CancelarItem();
      break;
    default:
      break;
  }
  Handled = false;
}

// ======================================================================= customer

void TFormNovoPedido2::EditClienteExit() {
  const std::string codigo = rtl::Trim(S(EditCliente->text()));
  if (codigo.empty()) return NomeCliente->clear();
  long long id = 0;
  rtl::TryStrToInt(codigo, id);
  db::TConnection& c = dm_.RESTDataBase.StatementConnection();
  // Only active records of TIPO_CAD 1 count as customers. COALESCE makes a null INATIVO count as
  // active; a plain comparison with null would drop those records.
  const rtl::Variant nome = c.ExecScalar(
      "SELECT RAZAOSOCIAL FROM CLIENTES WHERE ID = :ID AND TIPO_CAD = 1 AND COALESCE(INATIVO, 'N') <> 'S'",
      {{"ID", id}});
  if (nome.IsNull()) {
    NomeCliente->clear();
    Aviso("Código do cliente não encontrado!");
    return;
  }
  NomeCliente->setText(Q(nome.AsString()));
  // The vehicle whose plate is typed, else the customer's first one.
  db::TQuery veiculos(dm_.RESTDataBase);
  veiculos.SetSQL("SELECT PLACA FROM CLIENTES_VEICULO WHERE ID_CLIENTE = :ID ORDER BY PLACA");
  veiculos.ParamByName("ID").SetAsInteger(id);
  veiculos.Open();
  // A customer without vehicles leaves the plate box as it was.
  if (veiculos.IsEmpty()) return;
  const std::string placa = rtl::UpperCase(rtl::Trim(S(pPlaca->text())));
  // A typed plate is kept when it belongs to this customer; otherwise the first in plate order is
  // taken. With vehicles AAA1111 and BBB2222, typing "bbb2222" keeps the second, while an empty
  // box or "CCC3333" gives AAA1111.
  if (placa.empty() || !veiculos.Locate("PLACA", {rtl::Variant(placa)})) veiculos.First();
  pPlaca->setText(Q(veiculos.FieldByName("PLACA").AsString()));
}

// Searches again on each edit of the name. The old result is closed first, so emptied text leaves
// no open query from which EscolherClienteDaGrade could still pick.
void TFormNovoPedido2::NomeClienteChange() {
  const std::string texto = rtl::Trim(S(NomeCliente->text()));
  sqlBuscaClientes.Close();
  if (texto.empty()) {
    GridClientes->hide();
    return;
  }
  // Upper case on both sides makes the match ignore case. Customers with no ID_CONTRIBUINTE are
  // shared between companies and need their own IS NULL test, because null never equals the
  // current company.
  sqlBuscaClientes.SetSQL(
      "SELECT ID, CPF_CNPJ, RAZAOSOCIAL FROM CLIENTES WHERE TIPO_CAD = 1 AND COALESCE(INATIVO, 'N') <> 'S' "
      "AND (ID_CONTRIBUINTE = :EMPRESA OR ID_CONTRIBUINTE IS NULL) AND UPPER(RAZAOSOCIAL) LIKE :NOME" +
      std::string(db::Dialect::LikeEscape) + " ORDER BY RAZAOSOCIAL");
  sqlBuscaClientes.ParamByName("EMPRESA").SetAsInteger(dm_.EmpresaAtual());
  sqlBuscaClientes.ParamByName("NOME").SetAsString(db::Dialect::LikeStartsWith(rtl::UpperCase(texto)));
  sqlBuscaClientes.Open();
  GridClientes->setVisible(!sqlBuscaClientes.IsEmpty());
}

// Writes the code and then resolves it exactly as if it had been typed. Unlike the dialog look-up,
// it keeps a plate already entered, which EditClienteExit prefers if the customer has it.
void TFormNovoPedido2::EscolherClienteDaGrade() {
  if (!sqlBuscaClientes.Active() || sqlBuscaClientes.IsEmpty()) return;
  EditCliente->setText(QString::number(sqlBuscaClientes.FieldByName("ID").AsInteger()));
  GridClientes->hide();
  EditClienteExit();
  pPlaca->setFocus();
}

void TFormNovoPedido2::btnNovoClienteClick() {
  // The registration screen needs the registrations module; while that does not exist the button
  // does nothing.
  if (!registrations::dmCadastros) return;
  registrations::TFormCadClienteNew cadastro(dm_, *registrations::dmCadastros, this);
  // The same type 1 that the customer queries of this screen filter on.
  cadastro.FTipo_cad = 1;
  ui::ShowModal(cadastro);
}

void TFormNovoPedido2::btnPesquisaClienteClick() {
  db::TQuery clientes(dm_.RESTDataBase, "sqlClientes");
  clientes.SetSQL("SELECT RAZAOSOCIAL, ID FROM CLIENTES WHERE TIPO_CAD = 1 AND COALESCE(INATIVO, 'N') <> 'S' "
                  "AND (ID_CONTRIBUINTE = :EMPRESA OR ID_CONTRIBUINTE IS NULL) ORDER BY RAZAOSOCIAL");
  clientes.ParamByName("EMPRESA").SetAsInteger(dm_.EmpresaAtual());
  if (!registrations::PesquisarNoDialogo(dm_, clientes, {{"RAZAOSOCIAL", "Nome", 40}, {"ID", "Código", 8}},
                                         QStringLiteral("Pesquisa de Clientes")))
    return;
  EditCliente->setText(QString::number(clientes.FieldByName("ID").AsInteger()));
  // Cleared before resolving, so that the plate comes from the chosen customer's first vehicle and
  // not from one entered for somebody else.
  pPlaca->clear();
  EditClienteExit();
  pPlaca->setFocus();
}

// ======================================================================= products

void TFormNovoPedido2::MostrarPesquisa(bool mostrar) { GridProdutos->setVisible(mostrar); }

void TFormNovoPedido2::editBarrasChange() {
  const std::string texto = S(editBarras->text());
  double qtd = 0;
  // "3*" sets the quantity of the next product to 3 and empties the box for its code. At least one
  // character must precede the asterisk and it must read as a number; otherwise the text goes on
  // to the normal search.
  if (texto.size() >= 2 && texto.back() == '*' && LerNumero(texto.substr(0, texto.size() - 1), qtd)) {
    FQtd = qtd;
    editBarras->clear();
    sqlProdutos.Close();
    return MostrarPesquisa(false);
  }
  if (rtl::Trim(texto).empty()) {
    sqlProdutos.Close();
    return MostrarPesquisa(false);
  }
  TProdutosPedido::Pesquisar(sqlProdutos, rtl::Trim(texto), 0);
  MostrarPesquisa(!sqlProdutos.IsEmpty());
}

void TFormNovoPedido2::EscolherProdutoDaGrade() {
  if (!sqlProdutos.Active() || sqlProdutos.IsEmpty()) return;
  // A row with a grade code is entered by that code, so the exact variant is resolved and
  // EscolherGrade need not ask for it. Other rows use the product's ID.
  const std::string grade = sqlProdutos.FieldByName("ID_GRADE").AsString();
  editBarras->setText(grade.empty() ? QString::number(sqlProdutos.FieldByName("ID").AsInteger()) : Q(grade));
  MostrarPesquisa(false);
  editBarras->setFocus();
  editBarrasExit();
}

// Only fills the code box, leaving the text selected: Enter then adds the product through the
// usual path, and typing replaces it. Nothing joins the order until then.
void TFormNovoPedido2::PesquisarProduto() {
  db::TQuery produtos(dm_.RESTDataBase, "sqlProdutos");
  produtos.SetSQL("SELECT DESCRICAO, EAN, ID, VALOR_VENDA, ESTOQUE, ICMS_ALIQ, ICMS_STB, NCM FROM PRODUTOS "
                  "WHERE COALESCE(INATIVO, 'N') <> 'S' ORDER BY DESCRICAO");
  if (!registrations::PesquisarNoDialogo(dm_, produtos,
                                         {{"DESCRICAO", "Descrição", 40}, {"EAN", "EAN", 14}, {"ID", "ID", 8},
                                          {"VALOR_VENDA", "Preço Venda", 12}, {"ESTOQUE", "ESTOQUE", 8},
                                          {"ICMS_ALIQ", "ICMS_ALIQ", 6}, {"ICMS_STB", "ICMS_STB", 4}, {"NCM", "NCM", 10}},
                                         QStringLiteral("Pesquisa de Produtos")))
    return;
  editBarras->setText(QString::number(produtos.FieldByName("ID").AsInteger()));
  LabelProduto->setText(Q(produtos.FieldByName("DESCRICAO").AsString()));
  editBarras->setFocus();
  editBarras->selectAll();
}

// Readies the box for the next code. FQtd and FPreco are left alone on purpose of the callers: an
// amount just stored, or a quantity given for a code that was not found, still applies to the next
// one.
void TFormNovoPedido2::LimparCodigo() {
  editBarras->clear();
  sqlProdutos.Close();
  MostrarPesquisa(false);
  editBarras->setFocus();
}

// Settles price and quantity for a found product; false means no row may be added. Cancelling the
// price question does not abandon the item but takes the registered price, and so does text that
// is not a number. A typed zero or negative price is refused.
bool TFormNovoPedido2::QuantidadeEPreco(const TProdutoPedido& produto, double& qtd, Currency& valor) {
  const std::string padrao = FormatarMoeda(produto.VALOR_VENDA);
  const std::optional<std::string> preco = Perguntar(this, "Informe o preço", "Informe o preço", padrao);
  double lido = 0;
  if (!preco)
    LerNumero(padrao, lido);
  else if (!LerNumero(rtl::Trim(*preco), lido))
    lido = produto.VALOR_VENDA.ToDouble();
  if (lido <= 0) {
    Aviso("Favor informar o preço");
    return false;
  }
  // A variant's own price, when above zero, wins over the answer. With 12,00 typed and a
  // VALOR_GRADE of 15,00 the row gets 15,00; with a VALOR_GRADE of zero it gets 12,00.
  valor = produto.PorGrade && produto.VALOR_GRADE > Currency() ? produto.VALOR_GRADE : Currency::FromDouble(lido);
  // A pending target amount replaces the quantity: it is derived from that amount and the final
  // unit price, so the price has to be settled first.
  qtd = FPreco > 0 ? QuantidadePorValor(FPreco, valor.ToDouble()) : FQtd;
  return true;
}

// Resolves the box's text into a row, or into a target amount for the next product. The early
// exits leave FQtd and FPreco pending; they are reset only once a row has been added.
void TFormNovoPedido2::editBarrasExit() {
  const std::string texto = rtl::Trim(S(editBarras->text()));
  if (texto.empty()) return;
  // The quantity comes first, unless "*" or a target amount gave one.
  if (FQtd <= 1 && FPreco <= 0) {
    const std::optional<std::string> resposta = Perguntar(this, "Informe a quantidade", "Informe a quantidade", "1");
    if (!resposta) return;
    double qtd = 0;
    FQtd = LerNumero(rtl::Trim(*resposta), qtd) ? qtd : 1;
    if (FQtd <= 0) {
      FQtd = 1;
      Aviso("Favor informar a quantidade");
      return;
    }
  }
  // A comma marks an amount of money, not a code: "50,00" is stored in FPreco, and the next
  // product's quantity is worked out from it.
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
  LabelProduto->setText(QStringLiteral("..."));
  std::optional<TProdutoPedido> achado = produtos_.LocalizarNaLista(texto);
  if (!achado) {
    LabelProduto->clear();
    Aviso("Produto não encontrado");
    return LimparCodigo();
  }
  if (achado->VALOR_VENDA <= Currency()) {
    Aviso("Favor cadastrar o preço do produto!");
    return LimparCodigo();
  }
  // A grade product found by its general code needs a variant chosen before it can be sold;
  // PorGrade says the code already named one. If the choice is given up, the code stays selected
  // for another try.
  if (achado->TIPO == kTipoGrade && !achado->PorGrade && !EscolherGrade(dm_, produtos_, *achado, true)) {
    LabelProduto->clear();
    editBarras->selectAll();
    return;
  }
  double qtd = 0;
  Currency valor;
  if (!QuantidadeEPreco(*achado, qtd, valor)) return LimparCodigo();
  Acrescentar(*achado, qtd, valor);
  // LimparCodigo leaves this label alone, so the last product added stays on view while the next
  // code is typed.
  LabelProduto->setText(Q(achado->DESCRICAO));
  FQtd = 1;
  FPreco = 0;
  LimparCodigo();
}

// Appends one row with price and quantity already settled by QuantidadeEPreco.
void TFormNovoPedido2::Acrescentar(const TProdutoPedido& produto, double qtd, Currency valor) {
  db::TClientDataSet& itens = pedido_.cdsItem;
  int item = 0;
  // The next number follows the highest one present, cancelled rows included, instead of the row
  // count. Rows numbered 1, 2 and 4 give 5, whereas counting would give 4 again. An empty list
  // starts at 1.
  for (int linha = 0; linha < itens.RecordCount(); ++linha)
    item = std::max(item, static_cast<int>(itens.RowValue(linha, itens.FieldByName("ITEM").Index()).AsInteger()));
  itens.Append();
  const auto por = [&itens](const char* campo, const rtl::Variant& v) { itens.FieldByName(campo).SetValue(v); };
  por("ITEM", item + 1);
  por("ID", 0);
  por("ID_LOJA", 1);
  por("ID_PRODUTO", produto.ID);
  por("DESCRICAO", produto.DESCRICAO);
  por("UN", produto.UNIDADE);
  por("TIPO_PRODUTO", produto.TIPO);
  por("TIPO_PEDIDO", pTipoPedido);
  if (produto.TIPO == kTipoComposicao) por("flag_cozinha", "S");
  por("V_CUSTO", produto.VALOR_CUSTO);
  por("VALOR", valor);
  por("QTD", qtd);
  por("STB", produto.ICMS_STB);
  por("ALIQUOTA", AliquotaItem(produto.ICMS_STB, produto.ICMS_ALIQ, produto.ISS_ALIQ));
  // Written as explicit zeros, so a new row starts with no discount or surcharge, neither its own
  // nor a share spread over the order.
  for (const char* zero : {"DESCONTO", "ACRESCIMO", "DESCONTO_RAT", "ACRESCIMO_RAT"}) por(zero, Currency());
  por("CANCELADO", "N");
  if (produto.PorGrade) {
    por("DESCRICAO_ADIC", produto.DESC_GRADE);
    por("ID_GRADE", produto.ID_GRADE);
  }
  // Posted before the total is taken, so that the sum covers the finished row.
  itens.Post();
  AtualizarTotais();
}

void TFormNovoPedido2::CancelarItem() {
  db::TClientDataSet& itens = pedido_.cdsItem;
  if (itens.IsEmpty()) return;
  // Answer 0 is the first button, SIM; any other result keeps the item.
  if (core::TExec::ShowMess("Confirma o cancelamento do Item", "Pergunta,", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  pedido_.CancelarItemAtual();
  AtualizarTotais();
}

// Sums the rows not marked "S" in CANCELADO: totals of 10,00, 5,50 cancelled and 2,00 give 12,00.
// Reading by row number leaves the list's current row where it is, so the user's selection
// survives. The sum is kept in Currency and becomes a double only at the end, which avoids
// accumulating binary rounding errors.
void TFormNovoPedido2::AtualizarTotais() {
  const db::TClientDataSet& itens = pedido_.cdsItem;
  Currency total;
  const int canc = itens.FieldByName("CANCELADO").Index(), valor = itens.FieldByName("TOTAL").Index();
  for (int linha = 0; linha < itens.RecordCount(); ++linha)
    if (itens.RowValue(linha, canc).AsString() != "S") total += itens.RowValue(linha, valor).AsCurrency();
  FTotal = total.ToDouble();
  LabelTotal->setText(Q(FormatarMoeda(total)));
}

void TFormNovoPedido2::ValorFinalClick() { ajustes_->ValorFinal(); }
void TFormNovoPedido2::DescontoClick() { ajustes_->Desconto(); }
void TFormNovoPedido2::AcrescimoClick() { ajustes_->Acrescimo(); }

// The user's own limit: no supervisor is asked above it.
bool TFormNovoPedido2::LiberarDesconto(Currency valor, Currency total) {
  int idLiberou = 0;
  std::string liberou;
  // The profile's permission comes back as a percentage. Zero or less means no right to give
  // discounts at all, which is told apart from a discount that merely exceeds the limit.
  const double percentual = dm_.ValidaLiberacao("DESCONTOCF", dm_.xPerfil, idLiberou, liberou);
  if (percentual <= 0) {
    Aviso("Acesso não autorizado.");
    return false;
  }
  if (!DescontoCabe(percentual, valor, total)) {
    Aviso("Desconto máximo autorizado=" + rtl::FormatFloat("###,###,##0.00%", percentual) + ".");
    return false;
  }
  return true;
}

// Refuses an empty list and, when the customer panel is in use, a customer code that is not a
// whole number of at least 1. Only the form of the code is tested here; whether the customer
// exists is EditClienteExit's check.
void TFormNovoPedido2::btnOKClick() {
  if (pedido_.cdsItem.IsEmpty()) return Aviso("Favor inserir pelo menos 1 item.");
  long long cliente = 0;
  if (PanelCliente->isVisibleTo(this) &&
      (!rtl::TryStrToInt(rtl::Trim(S(EditCliente->text())), cliente) || cliente < 1)) {
    Aviso("Favor informar o cliente.");
    EditCliente->setFocus();
    return;
  }
  // Type "X" only hands the list to its opener.
  accept();
}

}  // namespace sales
