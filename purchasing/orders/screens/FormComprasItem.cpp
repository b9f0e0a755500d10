/*
 * Takes the items of a purchase order from one code box and keeps them in pedido_.cdsItem until
 * the save. A text with "*" sets the quantity FQTD, one with a comma sets the amount of money
 * FPreco, and other text searches or goes to Adicionar, which settles product, quantity, variant
 * and price before Acrescentar writes the row. FQTD and FPreco apply to the next item added and
 * are then reset. The caller sets pOperacao, and for an alteration calls CarregarPedido, before
 * showing the screen, since btnOKClick relies on both.
 */
#include "purchasing/orders/screens/FormComprasItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "purchasing/orders/PedidoCompra.h"
#include "registrations/screens/EditoresCadastro.h"
#include "sales/CalculosPedido.h"
#include "sales/dmpedido.h"
#include "sales/screens/PecasPedido.h"

namespace purchasing {

using sales::Q;
using sales::S;

namespace {

// F2 and Down are compared as Windows virtual key codes, not as Qt::Key values; Enter and Esc are
// compared as characters in FormKeyPress.
constexpr int kF2 = 113, kDown = 40, kEnter = 13, kEsc = 27;

// A number typed with a decimal comma, thousands dots dropped.
bool LerValor(const std::string& texto, double& valor) {
  // "1.234,5" reads as 1234.5. A dot is never the decimal mark, so "2.5" reads as 25.
  return rtl::TryStrToFloat(rtl::ReplaceAll(rtl::Trim(texto), ".", ""), valor);
}

}  // namespace

TFormComprasItem::TFormComprasItem(core::Tdm& dm, sales::Tdmpedido& pedido, QWidget* parent)
    : core::TFormPadrao(dm, parent), pedido_(pedido), produtos_(dm.Conexao), pesquisa_(dm.Conexao, "sqlConsulta") {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormComprasItem", {980, 620}, [this] { reject(); }, "SpeedButton1");
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  setWindowTitle(QString::fromUtf8("Lançamento de Itens"));
  LabelTitulo = moldura.Titulo;

  auto* codigo = new QHBoxLayout();
  editBarras = sales::NovoEditor(this, "editBarras");
  LabelQtd = sales::NovoRotulo(this, QStringLiteral("1,000"), "LabelQtd");
  codigo->addWidget(sales::NovoRotulo(this, QStringLiteral("Produto")));
  codigo->addWidget(editBarras, 1);
  codigo->addWidget(sales::NovoRotulo(this, QStringLiteral("Qtd. Item")));
  codigo->addWidget(LabelQtd);
  corpo->addLayout(codigo);

  modeloPesquisa_ = std::make_unique<ui::TDataSetModel>(&pesquisa_);
  GridPesquisa = new core::TGridDados(modeloPesquisa_.get(), QStringLiteral("GridPesquisa"), this);
  GridPesquisa->DefinirColunas({{"ID", "Código", 8},
                                {"ID_GRADE", "Grade", 8},
                                {"nome", "DESCRIÇÃO", 40},
                                {"REFERENCIA", "REFERÊNCIA", 14},
                                {"LOCALIZACAO", "LOCALIZAÇÃO", 10},
                                {"estoque", "ESTOQUE", 8},
                                {"qtd_deposito", "DEPÓSITO", 8}});
  // Whether this grid is hidden also serves as the screen's state: FormKeyPress and editBarrasExit
  // decide by it whether a search is under way.
  GridPesquisa->hide();
  corpo->addWidget(GridPesquisa, 1);

  // The grid shows the shared list itself and not a copy, so a row posted by Acrescentar is the
  // row on show.
  modeloItens_ = std::make_unique<ui::TDataSetModel>(&pedido_.cdsItem);
  Grid = new core::TGridDados(modeloItens_.get(), QStringLiteral("Grid"), this);
  Grid->DefinirColunas({{"ITEM", "Item", 5},
                        {"ID_PRODUTO", "Cód.", 8},
                        {"DESCRICAO", "Descrição", 35},
                        {"DESCRICAO_ADIC", "Complemento", 15},
                        {"UN", "UN", 4},
                        {"QTD", "QTD", 8},
                        {"VALOR", "Valor", 10},
                        {"vDESCONTO", "Desc.", 8},
                        {"vACRESCIMO", "Acres.", 8},
                        {"TOTAL", "Total", 10},
                        {"CANCELADO", "Cancelado", 5},
                        {"TIPO_PRODUTO", "Tipo", 4}});
  corpo->addWidget(Grid, 2);

  auto* rodape = new QHBoxLayout();
  EditObs = sales::NovoEditor(this, "EditObs");
  LabelTotal = sales::NovoRotulo(this, QStringLiteral("0,00"), "LabelTotal");
  btnOK = sales::NovoBotao(this, QStringLiteral("(F3) SALVAR"), "btnOK");
  btnSair = sales::NovoBotao(this, QStringLiteral("(ESC) SAIR"), "AdvGlowButton1");
  rodape->addWidget(sales::NovoRotulo(this, QStringLiteral("OBS")));
  rodape->addWidget(EditObs, 2);
  rodape->addWidget(sales::NovoRotulo(this, QStringLiteral("R$ TOTAL")));
  rodape->addWidget(LabelTotal, 1);
  rodape->addWidget(btnOK);
  rodape->addWidget(btnSair);
  corpo->addLayout(rodape);

  // textChanged also comes when code sets the text, which is why PorCodigo blocks the signals.
  // editingFinished comes with Enter and when the focus leaves the box, so both add the typed
  // item.
  connect(editBarras, &QLineEdit::textChanged, this, [this] { editBarrasChange(); });
  connect(editBarras, &QLineEdit::editingFinished, this, [this] { editBarrasExit(); });
  connect(GridPesquisa, &QAbstractItemView::doubleClicked, this, [this] { GridPesquisaEscolher(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnSair, &QPushButton::clicked, this, [this] { reject(); });
}

TFormComprasItem::~TFormComprasItem() {
  // The views outlive the models, which are members of this class, and so have to let go of them
  // here.
  Grid->setModel(nullptr);
  GridPesquisa->setModel(nullptr);
}

bool TFormComprasItem::CarregarPedido(std::int64_t id) {
  const std::optional<std::string> obs = CarregarCompra(dm_, pedido_, id);
  if (!obs) return false;
  // FID changes only after a successful load, because btnOKClick updates the order that it names.
  FID = id;
  EditObs->setText(Q(*obs));
  AtualizarTotais();
  return true;
}

void TFormComprasItem::FormShow() {
  core::TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // Each showing starts as unsaved, so that reject asks again.
  FSalvou = false;
  AtualizarTotais();
  editBarras->setFocus();
}

void TFormComprasItem::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  core::TFormPadrao::FormKeyDown(Key, Shift, Handled);
  // The shortcuts belong to the code box; elsewhere the keys keep their usual effect.
  if (Handled || !editBarras->hasFocus()) return;
  if (Key == kDown) {
    Handled = true;
    // Shown before it takes the focus: the code box then loses the focus with the results visible,
    // and editBarrasExit returns without adding the half-typed text.
    GridPesquisa->show();
    GridPesquisa->setFocus();
  } else if (Key == kF2) {
    Handled = true;
    const auto codigo = sales::Perguntar(this, "Digite o código do produto", "Código do Produto");
    if (!codigo) return;
    // The code is put in the box without starting a search, so it is still there if a later
    // question is cancelled.
    PorCodigo(Q(*codigo));
    EsconderPesquisa();
    Adicionar(*codigo);
  }
}

void TFormComprasItem::FormKeyPress(QChar& Key) {
  // Enter leaves the code box, which adds the typed item.
  if (GridPesquisa->isHidden()) return core::TFormPadrao::FormKeyPress(Key);
  // The first Esc only closes the results. Clearing Key uses up the keystroke, and with the grid
  // hidden the next one goes to the base class.
  if (Key == QChar(kEsc)) {
    Key = QChar();
    EsconderPesquisa();
    editBarras->setFocus();
  } else if (Key == QChar(kEnter)) {
    Key = QChar();
    // Enter takes the current result when the grid has the focus or when there is just one. With
    // several results and the focus in the box, a whole number above 0 is taken as a code, so
    // "0012" looks up 12; other text leaves the results open.
    if (GridPesquisa->hasFocus() || pesquisa_.RecordCount() == 1) return GridPesquisaEscolher();
    const long long numero = rtl::StrToIntDef(rtl::Trim(S(editBarras->text())), 0);
    if (numero > 0) {
      EsconderPesquisa();
      Adicionar(std::to_string(numero));
    }
  }
}

void TFormComprasItem::PorCodigo(const QString& texto) {
  // Without the blocker the new text would run editBarrasChange and open a search.
  const QSignalBlocker bloqueio(editBarras);
  editBarras->setText(texto);
}

void TFormComprasItem::LimparCodigo() {
  PorCodigo(QString());
  editBarras->setFocus();
}

void TFormComprasItem::EsconderPesquisa() { GridPesquisa->hide(); }

void TFormComprasItem::MostrarQtd() { LabelQtd->setText(Q(rtl::FormatFloat("###,###,###0.000", FQTD))); }

void TFormComprasItem::editBarrasChange() {
  const std::string texto = S(editBarras->text());
  const std::size_t estrela = texto.find('*');
  // The star acts as soon as it is typed: "3*" makes FQTD 3 and empties the box for the product.
  if (estrela != std::string::npos) {
    EsconderPesquisa();
    double qtd = 0;
    // A quantity that cannot be read goes back to 1 and leaves the text in the box. One of zero or
    // less also goes back to 1, but the box is cleared.
    if (!LerValor(texto.substr(0, estrela), qtd)) {
      FQTD = 1;
      core::TExec::ShowMess("Quantidade informada inválida.", "Erro", {"OK"}, core::MessError);
    } else {
      FQTD = qtd;
      if (FQTD <= 0) {
        FQTD = 1;
        core::TExec::ShowMess("Quantidade informada inválida.", "Erro", {"OK"}, core::MessAtencao);
      }
      PorCodigo(QString());
    }
    MostrarQtd();
    return;
  }
  if (rtl::Trim(texto).empty()) return EsconderPesquisa();
  sales::TProdutosPedido::Pesquisar(pesquisa_, texto, 0);
  // With nothing found the grid stays hidden, so Enter takes the ordinary path and Adicionar
  // reports the missing product.
  GridPesquisa->setVisible(!pesquisa_.IsEmpty());
}

void TFormComprasItem::editBarrasExit() {
  // While the results are visible, leaving the box means a move to the list and must not add the
  // typed text.
  if (!GridPesquisa->isHidden()) return;
  Adicionar(rtl::Trim(S(editBarras->text())));
}

void TFormComprasItem::GridPesquisaEscolher() {
  if (!pesquisa_.Active() || pesquisa_.IsEmpty()) return;
  const std::string grade = rtl::Trim(pesquisa_.FieldByName("ID_GRADE").AsString());
  // A result row with a variant is added by the variant's code, and the flag passed below has that
  // code looked up among variants alone.
  const std::string codigo = grade.empty() ? std::to_string(pesquisa_.FieldByName("ID").AsInteger()) : grade;
  EsconderPesquisa();
  PorCodigo(Q(codigo));
  Adicionar(codigo, !grade.empty());
}

void TFormComprasItem::Adicionar(const std::string& texto, bool soGrade) {
  if (texto.empty()) return;
  // A comma marks an amount of money: "10,00" adds nothing but is kept in FPreco, and the next
  // product's quantity is worked out from it. An amount that cannot be read becomes 0, which
  // stands for none.
  if (texto.find(',') != std::string::npos) {
    double valor = 0;
    FPreco = LerValor(texto, valor) ? valor : 0;
    LimparCodigo();
    return;
  }
  std::optional<sales::TProdutoPedido> achado = soGrade ? produtos_.LocalizarGrade(texto) : produtos_.Localizar(texto);
  if (!achado) {
    sales::Aviso("Produto não encontrado");
    LimparCodigo();
    return;
  }
  sales::TProdutoPedido produto = *achado;
  // A product found by bar code takes the pending quantity without a question. For one found
  // another way the quantity is asked unless more than 1 or an amount is pending, so "3*" spares
  // the question and "1*" does not.
  if (produto.PorBarras) {
    if (FQTD <= 0) FQTD = 1;
  } else if (FQTD <= 1 && FPreco <= 0) {
    const auto resposta = sales::Perguntar(this, "Informe a quantidade", "Informe a quantidade", "1");
    if (!resposta) return;
    double qtd = 0;
    FQTD = LerValor(*resposta, qtd) ? qtd : 1;
  }
  // A product with variants needs a choice only when the code did not already name one. On cancel
  // the code stays selected, ready to be typed over.
  if (produto.TIPO == sales::kTipoGrade && !produto.PorGrade && !EscolherGrade(produto)) {
    editBarras->selectAll();
    return;
  }
  double preco = 0;
  std::int64_t fornecedor = 0;
  if (!PrecoDeCompra(produto, preco, fornecedor)) return;
  if (preco <= 0) {
    sales::Aviso("Favor informar o preço de compra!");
    return;
  }
  // A pending amount decides the quantity: 20,00 at a price of 8,00 gives 2.5. Otherwise FQTD
  // counts, with 1 in place of zero or less.
  const double qtd = FPreco > 0 ? QuantidadeDoValor(FPreco, preco) : (FQTD > 0 ? FQTD : 1);
  Acrescentar(produto, qtd, preco, fornecedor);
  LimparCodigo();
  // Reset only after the item is in the list, so a cancelled question leaves the pending quantity
  // and amount in force for the next try.
  FPreco = 0;
  FQTD = 1;
  MostrarQtd();
}

bool TFormComprasItem::EscolherGrade(sales::TProdutoPedido& produto) {
  // This is the data module's shared query, so whatever it held before is replaced.
  db::TQuery& grades = dm_.sqlGrade;
  grades.Close();
  grades.SetSQL("SELECT * FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :P");
  grades.ParamByName("P").SetAsInteger(produto.ID);
  if (!registrations::PesquisarNoDialogo(dm_, grades,
                                         {{"DESCRICAO", "Descrição", 50}, {"ID_GRADE"},
                                          {"VALOR", "Preço Venda", 0, "###,###,##0.00"}, {"ESTOQUE"}},
                                         QStringLiteral("Pesquisa de Produtos")))
    return false;
  // The whole product record is swapped for the variant's, because Acrescentar reads PorGrade,
  // ID_GRADE and DESC_GRADE from it.
  if (const auto comGrade = produtos_.LocalizarGrade(grades.FieldByName("ID_GRADE").AsString())) produto = *comGrade;
  return true;
}

bool TFormComprasItem::PrecoDeCompra(const sales::TProdutoPedido& produto, double& preco, std::int64_t& fornecedor) {
  // The price is looked for in three places in turn: the last inbound note, which also gives the
  // supplier, then the product's VALOR_COMPRA, then the user. False comes back only when the user
  // cancels that question.
  if (const auto nota = UltimaCompra(dm_.RESTDataBase, produto.ID)) {
    preco = nota->Valor;
    fornecedor = nota->Fornecedor;
    return true;
  }
  fornecedor = 0;
  preco = dm_.Conexao.ExecScalar("SELECT VALOR_COMPRA FROM PRODUTOS WHERE ID = :P", {{"P", produto.ID}}).AsFloat();
  if (preco > 0) return true;
  const auto resposta = sales::Perguntar(this, "Favor informar o preço de compra", "Preço de Compra", "0,00");
  if (!resposta) return false;
  // An answer that cannot be read counts as 0, which Adicionar turns down with a notice.
  if (!LerValor(*resposta, preco)) preco = 0;
  return true;
}

void TFormComprasItem::Acrescentar(const sales::TProdutoPedido& produto, double qtd, double preco,
                                   std::int64_t fornecedor) {
  db::TClientDataSet& itens = pedido_.cdsItem;
  // The number only has to follow the rows on show, since GravarCompra numbers the items again
  // when it saves.
  const int item = itens.RecordCount() + 1;
  itens.Append();
  const auto por = [&itens](const char* campo, const rtl::Variant& v) { itens.FieldByName(campo).SetValue(v); };
  por("TIPO_PRODUTO", produto.TIPO);
  por("ITEM", item);
  por("ID", 0);
  por("ID_PRODUTO", produto.ID);
  por("ID_LOJA", 1);
  por("DESCRICAO", produto.DESCRICAO);
  por("UN", produto.UNIDADE);
  por("ID_FORNECEDOR", fornecedor);
  por("ID_VENDEDOR", 0);
  por("STB", produto.ICMS_STB);
  por("ALIQUOTA", sales::AliquotaItem(produto.ICMS_STB, produto.ICMS_ALIQ, produto.ISS_ALIQ));
  // TOTAL, which AtualizarTotais adds up, is not among the fields set here, so the sum depends on
  // cdsItem filling it in.
  por("VALOR", rtl::Currency::FromDouble(preco));
  por("QTD", qtd);
  for (const char* zero : {"DESCONTO", "ACRESCIMO", "DESCONTO_RAT", "ACRESCIMO_RAT"}) por(zero, rtl::Currency());
  por("CANCELADO", "N");
  // Tells a row added here from one that CarregarCompra brought in, which carries kItemCarregado.
  por("FLAG", sales::kItemIncluido);
  if (produto.PorGrade) {
    por("DESCRICAO_ADIC", produto.DESC_GRADE);
    por("ID_GRADE", produto.ID_GRADE);
  }
  por("DATA_GARANTIA", rtl::Variant());
  itens.Post();
  AtualizarTotais();
}

void TFormComprasItem::AtualizarTotais() {
  db::TClientDataSet& itens = pedido_.cdsItem;
  // Rows are read by their index, so the sum does not move the list's cursor, and it is kept as
  // Currency to avoid adding up binary rounding. Last then makes the newest item the current one.
  rtl::Currency total;
  for (int linha = 0; linha < itens.RecordCount(); ++linha)
    if (itens.RowValue(linha, itens.FieldByName("CANCELADO").Index()).AsString() == "N")
      total += itens.RowValue(linha, itens.FieldByName("TOTAL").Index()).AsCurrency();
  FTotal = total.ToDouble();
  LabelTotal->setText(Q(rtl::FormatFloat("###,###,##0.00", FTotal)));
  itens.Last();
}

void TFormComprasItem::btnOKClick() {
  if (pedido_.cdsItem.IsEmpty()) {
    sales::Aviso("Favor inserir pelo menos 1 item.");
    editBarras->setFocus();
    return;
  }
  std::int64_t numero = 0;
  try {
    // Only "A" passes the loaded order's number; any other operation passes 0, which makes
    // GravarCompra draw a new one.
    numero = GravarCompra(dm_, pedido_, pOperacao == "A" ? FID : 0, S(EditObs->text()));
  } catch (const std::exception& e) {
    // The items stay in the list and the screen stays open.
    sales::Erro(std::string("Erro ao salvar pedido: ") + e.what());
    return;
  }
  core::TExec::ShowMess("PEDIDO Nº " + rtl::FormatFloat("0000000000", static_cast<double>(numero)) +
                            " lançado com sucesso!",
                        "Aviso", {"OK"}, core::MessConfirma);
  FID = numero;
  // Marks the list as stored, so that reject no longer asks about it.
  FSalvou = true;
  accept();
}

void TFormComprasItem::reject() {
  // The Esc button and the frame's close button both end up here. Loaded items count as well, so
  // leaving an alteration asks even when nothing was changed.
  if (!FSalvou && pedido_.cdsItem.RecordCount() > 0) {
    switch (sales::Pergunta("Atenção a(s) venda(s) não foram salvas. Deseja Salvar!", {"SALVAR", "NÃO", "CANCELAR"},
                            "Aviso")) {
      case 0: btnOKClick(); return;  // closes the screen once saved
      // Cancel keeps the screen open with its items. Any answer other than save or cancel closes
      // it without writing to the database.
      case 2: return;
      default: break;
    }
  }
  core::TFormPadrao::reject();
}

}  // namespace purchasing
