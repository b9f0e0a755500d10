/*
 * Browses the coupons of a cash session and corrects their payments, card brand and customer.
 * `AbrirCaixa` lists a whole session and `AbrirCupom` pins a single coupon; `vCupom` records which
 * ("S" or "N") and decides whether items and payments follow the list's cursor. A move in
 * `sqlVendas` reaches `dsVendasDataChange`, which reloads the detail queries for the current
 * coupon. The corrections go through `TManutencaoCupom` or a dialog, then reload what they may
 * have changed. One of the two opening methods must run before there is anything to browse, since
 * `FormShow` only adapts the item columns.
 */
#include "cashier/screens/FormConsultaVendas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>

#include "cashier/screens/FormAlteraVendaForma.h"
#include "cashier/screens/FormIdentificaCliente.h"
#include "cashier/FormasCupom.h"
#include "cashier/ManutencaoCupom.h"
#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"

namespace cashier {

namespace {

// The RAMO value for which `FormShow` picks the attendant column.
constexpr int kRamoPosto = 2;

QLineEdit* Localizador(QWidget* pai, const char* nome) {
  auto* editor = new QLineEdit(pai);
  editor->setObjectName(QString::fromUtf8(nome));
  return editor;
}

using core::Aviso;

// The item columns; a fuel station shows the attendant, any other business the seller.
std::vector<core::TGridDados::TColuna> ColunasItens(bool posto) {
  return {{"CANCELADO", "Canc.", 5}, {"ITEM", "Item", 5},         {"DESCRICAO", "Produto", 28},
          {"QTD", "Qtd.", 8},        {"VALOR_LIQ", "Total", 10},  {"BICO", "Bico", 5},
          {"HORAABX", "Hora Abast.", 10}, {"GRADE", "Grade", 8},  {"AFERICAO", "Aferição", 8},
          posto ? core::TGridDados::TColuna{"FRENTISTA", "Frentista", 16}
                : core::TGridDados::TColuna{"VENDEDOR", "Vendedor", 16}};
}

// Builds the key from the dataset's current row, so callers check first that a coupon is loaded.
TChaveCupom ChaveDe(db::TDataSet& cupom) {
  return {static_cast<int>(cupom.FieldByName("COO").AsInteger()), cupom.FieldByName("SERIAL").AsString()};
}

}  // namespace

// The five queries are members built before the grids that are bound to them. The constructor
// opens none of them; it only lays out the screen and connects the events.
TFormConsultaVendas::TFormConsultaVendas(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent),
      sqlVendas(dm.RESTDataBase, "sqlVendas"),
      sqlItens(dm.RESTDataBase, "sqlItens"),
      sqlFormas(dm.RESTDataBase, "sqlFormas"),
      sqlBandeiras(dm.RESTDataBase, "sqlBandeiras"),
      sqlCarteiras(dm.RESTDataBase, "sqlCarteiras") {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormConsultaVendas", {1100, 680}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Consulta Vendas"));
  LabelTitulo = moldura.Titulo;
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(6, 6, 6, 6);

  PanelPesquisa = new QWidget(this);
  PanelPesquisa->setObjectName("PanelPesquisa");
  auto* pesquisa = new QHBoxLayout(PanelPesquisa);
  EditCOO = Localizador(PanelPesquisa, "EditCOO");
  EditProduto = Localizador(PanelPesquisa, "EditProduto");
  EditNome = Localizador(PanelPesquisa, "EditNome");
  EditNFCE = Localizador(PanelPesquisa, "EditNFCE");
  for (auto [rotulo, editor] : {std::pair{"Seq. Cupom", EditCOO}, std::pair{"Descrição Produto", EditProduto},
                                std::pair{"Nome Cliente", EditNome}, std::pair{"Número NFC-e", EditNFCE}}) {
    pesquisa->addWidget(new QLabel(QString::fromUtf8(rotulo), PanelPesquisa));
    pesquisa->addWidget(editor);
  }
  btnCliente = NovoBotao(PanelPesquisa, "Cliente / Veiculo", "btnCliente");
  pesquisa->addWidget(btnCliente);
  corpo->addWidget(PanelPesquisa);

  PanelCupom = new QWidget(this);
  PanelCupom->setObjectName("PanelCupom");
  auto* cupom = new QHBoxLayout(PanelCupom);
  LabelCOO = new QLabel(PanelCupom);
  LabelCOO->setObjectName("LabelCOO");
  LabelSerial = new QLabel(PanelCupom);
  LabelSerial->setObjectName("LabelSerial");
  LabelCliente = new QLabel(PanelCupom);
  LabelCliente->setObjectName("LabelCliente");
  cupom->addWidget(new QLabel(QString::fromUtf8("Número COO"), PanelCupom));
  cupom->addWidget(LabelCOO);
  cupom->addWidget(new QLabel(QStringLiteral("Serial"), PanelCupom));
  cupom->addWidget(LabelSerial);
  cupom->addWidget(new QLabel(QStringLiteral("Cliente"), PanelCupom));
  cupom->addWidget(LabelCliente, 1);
  // The single coupon's header stays hidden until `AbrirCupom` swaps it with the search panel and
  // the coupon list.
  PanelCupom->hide();
  corpo->addWidget(PanelCupom);

  GridVendas = NovaGrade(this, sqlVendas, "GridVendas",
                         {{"CANCELADO", "Canc.", 5}, {"COO", "Seq. Cupom", 11}, {"NUMERONFCE", "Nº NFC-e", 10},
                          {"DATA_MOVIMENTO", "Data", 12}, {"DATAHORA", "Hora", 10}, {"NOME", "Cliente", 30},
                          {"PLACA", "Placa", 9}, {"HODOMETRO", "KM", 9}});
  corpo->addWidget(GridVendas, 1);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  // The line of business is not known yet, so the grid starts with the seller column and
  // `FormShow` defines the columns again.
  GridItens = NovaGrade(PageControl, sqlItens, "GridItens", ColunasItens(false));
  PageControl->addTab(GridItens, QStringLiteral("Itens"));

  auto* paginaFormas = new QWidget(PageControl);
  auto* layoutFormas = new QVBoxLayout(paginaFormas);
  GridFormas = NovaGrade(paginaFormas, sqlFormas, "GridFormas",
                         {{"CANCELADO", "Canc.", 5}, {"ITEM", "Item", 5}, {"DESCRICAO", "Descrição", 30},
                          {"VALOR", "Valor", 12}});
  layoutFormas->addWidget(GridFormas, 1);
  auto* botoesFormas = new QHBoxLayout();
  btnMudarForma = NovoBotao(paginaFormas, "Alterar Pagamento", "btnMudarForma");
  btnExcluirForma = NovoBotao(paginaFormas, "Excluir Pagamento", "sstr");
  btnIncluirForma = NovoBotao(paginaFormas, "Incluir Pagamento", "AdvGlowButton5");
  btnSair = NovoBotao(paginaFormas, "SAIR", "AdvGlowButton4");
  for (QPushButton* b : {btnMudarForma, btnExcluirForma, btnIncluirForma, btnSair}) botoesFormas->addWidget(b);
  layoutFormas->addLayout(botoesFormas);
  PageControl->addTab(paginaFormas, QStringLiteral("Forma de Pagamento"));

  auto* paginaBandeiras = new QWidget(PageControl);
  auto* layoutBandeiras = new QVBoxLayout(paginaBandeiras);
  GridBandeiras = NovaGrade(paginaBandeiras, sqlBandeiras, "GridBandeiras",
                            {{"ID_BANDEIRA", "Cód.", 6}, {"NOME_BANDEIRA", "Bandeira", 20}, {"NSU", "NSU", 12},
                             {"REDE", "Rede", 12}, {"PARCELA", "Parcela", 6}, {"VALOR", "Valor", 10},
                             {"DTHORA_TEF", "Data Transação", 16}});
  layoutBandeiras->addWidget(GridBandeiras, 1);
  btnAlterarBandeira = NovoBotao(paginaBandeiras, "Alterar Bandeira", "AdvGlowButton3");
  layoutBandeiras->addWidget(btnAlterarBandeira);
  PageControl->addTab(paginaBandeiras, QStringLiteral("Bandeiras"));

  GridCarteiras = NovaGrade(PageControl, sqlCarteiras, "GridCarteiras",
                            {{"ID", "Cód.", 6}, {"NOME_CARTEIRA", "Carteira", 16}, {"VALOR", "Valor", 10},
                             {"DTHORA", "Data Transação", 16}, {"ID_VENDA", "ID Venda", 14}});
  PageControl->addTab(GridCarteiras, QStringLiteral("Carteiras"));
  corpo->addWidget(PageControl, 1);
  moldura.Layout->addLayout(corpo, 1);

  // This link makes the details follow the list: the searches only move the cursor and leave the
  // loading to this handler.
  sqlVendas.AfterScroll = [this](db::TDataSet&) { dsVendasDataChange(); };
  // `textChanged` fires at each keystroke, so the four searches are incremental and need no
  // button.
  connect(EditCOO, &QLineEdit::textChanged, this, &TFormConsultaVendas::EditCOOChange);
  connect(EditNFCE, &QLineEdit::textChanged, this, &TFormConsultaVendas::EditNFCEChange);
  connect(EditNome, &QLineEdit::textChanged, this, &TFormConsultaVendas::EditNomeChange);
  connect(EditProduto, &QLineEdit::textChanged, this, &TFormConsultaVendas::EditProdutoChange);
  connect(btnMudarForma, &QPushButton::clicked, this, &TFormConsultaVendas::btnMudarFormaClick);
  connect(btnExcluirForma, &QPushButton::clicked, this, &TFormConsultaVendas::sstr);
  connect(btnIncluirForma, &QPushButton::clicked, this, &TFormConsultaVendas::AdvGlowButton5Click);
  connect(btnAlterarBandeira, &QPushButton::clicked, this, &TFormConsultaVendas::AdvGlowButton3Click);
  connect(btnCliente, &QPushButton::clicked, this, &TFormConsultaVendas::btnClienteClick);
  connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

// The coupon's day and the time of the sale, as the grid shows them.
static void FormatarCupons(db::TQuery& cupons) {
  // In these masks "mm" is the month and "nn" the minutes, so the time mask below must not use
  // "mm".
  cupons.FieldByName("DATA_MOVIMENTO").DisplayFormat = "dd/mm/yyyy";
  cupons.FieldByName("DATAHORA").DisplayFormat = "hh:nn:ss";
}

// Mode "S": the whole session is listed and the details follow the cursor. `vCupom` and `idCaixa_`
// are set before the query opens because the scroll handler reads them as soon as rows arrive.
void TFormConsultaVendas::AbrirCaixa(int idCaixa) {
  vCupom = "S";
  idCaixa_ = idCaixa;
  sqlVendas.Close();
  sqlVendas.SetSQL("SELECT * FROM CF_CUPOM WHERE ID_CAIXA = :ID_CAIXA ORDER BY COO, SERIAL");
  sqlVendas.ParamByName("ID_CAIXA").SetAsInteger(idCaixa);
  sqlVendas.Open();
  FormatarCupons(sqlVendas);
  // Loads the details of the first coupon explicitly, and also clears them when the session has no
  // coupons.
  dsVendasDataChange();
  // Tab 1 is "Forma de Pagamento"; tab 0 holds the items.
  PageControl->setCurrentIndex(1);
}

// Mode "N": one coupon, found by session, COO and serial. The customer's name is shown as the
// caller passed it and is not read from the coupon.
void TFormConsultaVendas::AbrirCupom(int idCaixa, int coo, const std::string& serial, const std::string& cliente) {
  vCupom = "N";
  idCaixa_ = idCaixa;
  LabelCOO->setText(QString::number(coo));
  LabelSerial->setText(Q(serial));
  LabelCliente->setText(Q(cliente));
  sqlVendas.Close();
  sqlVendas.SetSQL("SELECT * FROM CF_CUPOM WHERE ID_CAIXA = :ID_CAIXA AND COO = :COO AND SERIAL = :SERIAL");
  sqlVendas.ParamByName("ID_CAIXA").SetAsInteger(idCaixa);
  sqlVendas.ParamByName("COO").SetAsInteger(coo);
  sqlVendas.ParamByName("SERIAL").SetAsString(serial);
  sqlVendas.Open();
  FormatarCupons(sqlVendas);
  // In mode "N" `dsVendasDataChange` reloads just the card brands and wallets, so items and
  // payments must be opened here.
  AbrirItensFormas();
  dsVendasDataChange();
  GridVendas->hide();
  PanelPesquisa->hide();
  PanelCupom->show();
  PageControl->setCurrentIndex(1);
}

void TFormConsultaVendas::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // With no value, a null RAMO or a failed read, the branch stays 0 and the grid shows the seller.
  // A failed read is reported but does not stop the form from opening. A RAMO of 2 gives the
  // FRENTISTA column instead of VENDEDOR.
  int ramo = 0;
  try {
    const rtl::Variant valor =
        dm_.Conexao.ExecScalar("SELECT RAMO FROM CONTRIBUINTE WHERE ID = :ID", {{"ID", EmpresaAtual(dm_)}});
    ramo = valor.IsNull() ? 0 : static_cast<int>(valor.AsInteger());
  } catch (const std::exception& e) {
    MostrarErro("Erro ao ler a empresa: ", e);
  }
  GridItens->DefinirColunas(ColunasItens(ramo == kRamoPosto));
}

// The items and tenders of the current coupon.
void TFormConsultaVendas::AbrirItensFormas() {
  // Without a current coupon the queries still open, with COO 0 and an empty serial, so the
  // previous coupon's rows do not remain in the grids and the fields exist for the formats set
  // below.
  const bool temCupom = sqlVendas.Active() && !sqlVendas.IsEmpty();
  const int coo = temCupom ? static_cast<int>(sqlVendas.FieldByName("COO").AsInteger()) : 0;
  const std::string serial = temCupom ? sqlVendas.FieldByName("SERIAL").AsString() : std::string();
  sqlItens.Close();
  // Each extra column is a scalar subquery, so an item without a fuelling record, attendant or
  // seller still appears, with null there. MIN keeps the attendant subquery to one row even if the
  // same identifier is on several cards. Attendant and seller are both fetched, so the query
  // serves either column layout.
  sqlItens.SetSQL(
      "SELECT I.*, (SELECT H.HORA FROM BICOSABASTHIST H WHERE H.ID = I.SEQ_ABAST) AS HORAABX, "
      "(SELECT MIN(V.NOME) FROM CARTAO_ID K INNER JOIN VENDEDOR V ON V.ID = K.ID_VENDEDOR "
      "WHERE K.IDENTFID = I.IDF_VENDEDOR) AS FRENTISTA, "
      "(SELECT V.NOME FROM VENDEDOR V WHERE V.ID = I.ID_VENDEDOR) AS VENDEDOR "
      "FROM CF_CUPOM_ITEM I WHERE I.ID_CAIXA = :ID_CAIXA AND I.COO = :COO AND I.SERIAL = :SERIAL ORDER BY I.ITEM");
  sqlItens.SetFieldType("HORAABX", db::TFieldType::DateTime);
  sqlItens.ParamByName("ID_CAIXA").SetAsInteger(idCaixa_);
  sqlItens.ParamByName("COO").SetAsInteger(coo);
  sqlItens.ParamByName("SERIAL").SetAsString(serial);
  sqlItens.Open();
  sqlItens.FieldByName("HORAABX").DisplayFormat = "hh:nn:ss";
  sqlFormas.Close();
  // Payments are found by COO and serial alone, whereas the items above are also limited to the
  // session.
  sqlFormas.SetSQL("SELECT * FROM CF_CUPOM_FPG WHERE COO = :COO AND SERIAL = :SERIAL ORDER BY ITEM");
  sqlFormas.ParamByName("COO").SetAsInteger(coo);
  sqlFormas.ParamByName("SERIAL").SetAsString(serial);
  sqlFormas.Open();
  sqlFormas.FieldByName("VALOR").DisplayFormat = "###,###,##0.00";
}

void TFormConsultaVendas::dsVendasDataChange() {
  // `carregando_` stops a scroll event raised during loading from starting a second load inside
  // the first. The Active test covers calls made while the coupon list is closed.
  if (carregando_ || !sqlVendas.Active()) return;
  carregando_ = true;
  try {
    const bool temCupom = !sqlVendas.IsEmpty();
    const rtl::Variant coo = temCupom ? sqlVendas.FieldByName("COO").Value() : rtl::Variant(0);
    const std::string serial = temCupom ? sqlVendas.FieldByName("SERIAL").AsString() : std::string();
    // Both queries are closed before their SQL is replaced, and reopened together further down.
    for (db::TQuery* q : {&sqlBandeiras, &sqlCarteiras}) q->Close();
    // COO and SERIAL come back as CUPOM and NUMSERIE; `AdvGlowButton3Click` reads them under those
    // names, so the aliases must stay in step with it.
    sqlBandeiras.SetSQL(
        "SELECT B.ID, B.COO AS CUPOM, B.SERIAL AS NUMSERIE, B.ID_BANDEIRA, B.NOME_BANDEIRA, B.NSU, B.REDE, "
        "B.PARCELA, B.VALOR, B.DTHORA_TEF, B.NUMDOC FROM CF_BANDEIRAS_FPG B INNER JOIN CF_CUPOM C "
        "ON C.COO = B.COO AND C.SERIAL = B.SERIAL WHERE C.COO = :COO AND C.SERIAL = :SERIAL "
        "ORDER BY B.NOME_BANDEIRA, B.PARCELA");
    sqlCarteiras.SetSQL(
        "SELECT W.COO AS CUPOM, W.SERIAL AS NUMSERIE, W.NOME_CARTEIRA, W.VALOR, W.DTHORA, W.ID_VENDA, W.ID "
        "FROM CF_CARTEIRAS_FPG W INNER JOIN CF_CUPOM C ON C.COO = W.COO AND C.SERIAL = W.SERIAL "
        "WHERE C.COO = :COO AND C.SERIAL = :SERIAL ORDER BY W.NOME_CARTEIRA");
    for (db::TQuery* q : {&sqlBandeiras, &sqlCarteiras}) {
      q->ParamByName("COO").SetValue(coo);
      q->ParamByName("SERIAL").SetAsString(serial);
      q->Open();
      q->FieldByName("VALOR").DisplayFormat = "###,###,##0.00";
    }
    // While browsing a session, items and payments change with each coupon. In mode "N" the
    // callers open them themselves.
    if (vCupom == "S") AbrirItensFormas();
  } catch (const std::exception& e) {
    // The guard is released before the message appears; left set, it would block all later detail
    // loads.
    carregando_ = false;
    MostrarErro("Erro ao carregar o cupom: ", e);
    return;
  }
  carregando_ = false;
}

// Moves to the first row, in list order, whose field starts with the text, ignoring case. The scan
// reads rows by position without moving the cursor, so a search with no match leaves the current
// coupon in place. With COOs 45, 120 and 1200, typing "12" stops at 120.
bool TFormConsultaVendas::Localizar(const char* campo, const QString& texto) {
  if (!sqlVendas.Active() || texto.isEmpty()) return false;
  const int indice = sqlVendas.FieldByName(campo).Index();
  const QString procurado = texto.toUpper();
  for (int linha = 0; linha < sqlVendas.RecordCount(); ++linha) {
    if (Q(sqlVendas.RowValue(linha, indice).AsString()).toUpper().startsWith(procurado)) {
      // Rows are counted from 0 but record numbers from 1: a match at `linha` 1 is record 2.
      sqlVendas.SetRecNo(linha + 1);
      return true;
    }
  }
  return false;
}

void TFormConsultaVendas::EditCOOChange() { Localizar("COO", EditCOO->text()); }
void TFormConsultaVendas::EditNFCEChange() { Localizar("NUMERONFCE", EditNFCE->text()); }
void TFormConsultaVendas::EditNomeChange() { Localizar("NOME", EditNome->text()); }

// The product is not a column of the coupon list, so this search works in two steps: it queries
// which coupons of the session have an item whose description starts with the text, then walks the
// list to the first of them.
void TFormConsultaVendas::EditProdutoChange() {
  const QString texto = EditProduto->text();
  if (!sqlVendas.Active() || texto.isEmpty()) return;
  try {
    db::TQuery comItem(dm_.RESTDataBase);
    comItem.SetSQL("SELECT DISTINCT COO, SERIAL FROM CF_CUPOM_ITEM WHERE ID_CAIXA = :ID_CAIXA "
                   "AND UPPER(DESCRICAO) LIKE :TEXTO" + std::string(db::Dialect::LikeEscape));
    comItem.ParamByName("ID_CAIXA").SetAsInteger(idCaixa_);
    // The text is upper-cased to match UPPER(DESCRICAO); the dialect helper builds the prefix
    // pattern that goes with the LikeEscape clause in the SQL.
    comItem.ParamByName("TEXTO").SetAsString(db::Dialect::LikeStartsWith(rtl::UpperCase(texto.toStdString())));
    comItem.Open();
    // This walk moves the list's own cursor, so returning at a match leaves that coupon selected.
    // COO and serial are compared together, because a COO alone does not identify a coupon. Unlike
    // `Localizar`, a search with no match leaves the list at its end.
    for (sqlVendas.First(); !sqlVendas.Eof(); sqlVendas.Next())
      if (comItem.Locate("COO;SERIAL", {sqlVendas.FieldByName("COO").Value(), sqlVendas.FieldByName("SERIAL").Value()}))
        return;
  } catch (const std::exception& e) {
    MostrarErro("Erro ao procurar o produto: ", e);
  }
}

// Brings the screen up to date after a payment change. The coupon list is refreshed only in mode
// "S". Items and payments are opened explicitly because `dsVendasDataChange` would skip them in
// mode "N".
void TFormConsultaVendas::RecarregarFormas() {
  try {
    if (vCupom == "S") sqlVendas.Refresh();
    AbrirItensFormas();
    dsVendasDataChange();
  } catch (const std::exception& e) {
    MostrarErro("Erro ao carregar o cupom: ", e);
  }
}

// Shared by changing and including a payment: `item` is the payment's ITEM, or 0 when including
// one. The dialog gets the coupon's key, session and dates from the current row.
void TFormConsultaVendas::AlterarForma(int item) {
  if (!sqlVendas.Active() || sqlVendas.IsEmpty()) return;
  TFormAlteraVendaForma troca(dm_, this);
  troca.FCoo = static_cast<int>(sqlVendas.FieldByName("COO").AsInteger());
  troca.FSerial = sqlVendas.FieldByName("SERIAL").AsString();
  troca.FItem = item;
  troca.Cupom.IdCaixa = static_cast<int>(sqlVendas.FieldByName("ID_CAIXA").AsInteger());
  troca.Cupom.DataMovimento = sqlVendas.FieldByName("DATA_MOVIMENTO").AsDateTime();
  troca.Cupom.DataHora = sqlVendas.FieldByName("DATAHORA").AsDateTime();
  // The payment under the cursor goes along as the current one; a coupon with no payments leaves
  // `FormaAtual` as the dialog initialised it.
  if (sqlFormas.Active() && !sqlFormas.IsEmpty())
    troca.FormaAtual = TFormaAntiga{sqlFormas.FieldByName("DESCRICAO").AsString(), sqlFormas.FieldByName("VALOR").AsFloat()};
  ui::ShowModal(troca);
  // The dialog's result is not examined, so the payments are reloaded even after a cancel.
  RecarregarFormas();
}

void TFormConsultaVendas::btnMudarFormaClick() {
  if (!sqlFormas.Active() || sqlFormas.IsEmpty()) return;
  try {
    // A card payment is refused when `TemCartaoDeRede` reports a network card for the coupon.
    // Other kinds of payment skip that lookup, since the name is tested first.
    if (FormaCartao(sqlFormas.FieldByName("DESCRICAO").AsString()) && TemCartaoDeRede(dm_, ChaveDe(sqlVendas)))
      return Aviso("Não é possível alterar uma forma de pagamento feita pelo \"TEF\".");
  } catch (const std::exception& e) {
    return MostrarErro("Erro ao alterar: ", e);
  }
  AlterarForma(static_cast<int>(sqlFormas.FieldByName("ITEM").AsInteger()));
}

// Item 0 tells the dialog that no existing payment is being replaced.
void TFormConsultaVendas::AdvGlowButton5Click() { AlterarForma(0); }

void TFormConsultaVendas::sstr() {
  if (!sqlFormas.Active() || sqlFormas.IsEmpty()) return;
  // `ShowMess` gives the index of the button pressed: 0 is "SIM", so "NÃO" or any other result
  // leaves the payment alone.
  if (core::TExec::ShowMess("Confirma Exclusão?", "Exclusão", {"SIM", "NÃO"}, core::MessPergunta) != 0) return;
  // Key, description and amount are copied before the deletion, so the check and the deletion use
  // the same values.
  const TChaveCupom cupom = ChaveDe(sqlVendas);
  const std::string descricao = sqlFormas.FieldByName("DESCRICAO").AsString();
  const double valor = sqlFormas.FieldByName("VALOR").AsFloat();
  try {
    // Only card payments need this check. It counts the coupon's card rows with the same amount,
    // no NUMDOC and a REDE other than 'RMANUAL'; COALESCE lets a null REDE count too. One such row
    // is enough to refuse the deletion.
    if (FormaCartao(descricao)) {
      db::TParams p;
      p.Add("COO").SetAsInteger(cupom.Coo);
      p.Add("SERIAL").SetAsString(cupom.Serial);
      p.Add("VALOR").SetAsFloat(valor);
      const bool tef = dm_.Conexao
                           .ExecScalar("SELECT COUNT(*) FROM CF_BANDEIRAS_FPG WHERE COO = :COO AND SERIAL = :SERIAL "
                                       "AND VALOR = :VALOR AND COALESCE(REDE, '') <> 'RMANUAL' AND NUMDOC IS NULL",
                                       p)
                           .AsInteger() > 0;
      if (tef) return Aviso("Não é possível EXCLUIR uma forma de pagamento feita pelo \"TEF\".");
    }
    TManutencaoCupom(dm_).ExcluirForma(cupom, static_cast<int>(sqlFormas.FieldByName("ITEM").AsInteger()), descricao,
                                       valor);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao excluir: ", e);
  }
  // Reached after a failed deletion as well, so the grid shows what the database really holds. The
  // refusal above returns earlier, as nothing changed.
  RecarregarFormas();
}

void TFormConsultaVendas::AdvGlowButton3Click() {
  if (!sqlBandeiras.Active() || sqlBandeiras.IsEmpty()) return;
  try {
    // Declared outside the inner block because the search dialog holds pointers to this query and
    // its fields; the query must outlive the dialog.
    db::TQuery bandeiras(dm_.Conexao, "CF_BANDEIRA");
    bandeiras.SetSQL("SELECT DESCRICAO, ID FROM CF_BANDEIRA ORDER BY DESCRICAO");
    bandeiras.Open();
    bool escolhida = false;
    {
      core::TFormPesquisaPadrao pesquisa(dm_, this);
      pesquisa.dsPesquisa->SetDataSet(&bandeiras);
      pesquisa.ListaField().Add(&bandeiras.FieldByName("DESCRICAO"));
      pesquisa.ListaField().Add(&bandeiras.FieldByName("ID"));
      pesquisa.setWindowTitle(QStringLiteral("Pesquisa de Bandeiras"));
      // The search works on `bandeiras` itself, so after acceptance its current row is the chosen
      // brand. The emptiness test covers accepting with no row to choose.
      escolhida = ui::ShowModal(pesquisa) == QDialog::Accepted && !bandeiras.IsEmpty();
    }
    // Cancelling leaves before the reload, as no data was touched.
    if (!escolhida) return;
    // The row to change is given by coupon key, current brand and instalment; the last two
    // arguments are the new brand's id and name.
    TManutencaoCupom(dm_).AlterarBandeira(
        {static_cast<int>(sqlBandeiras.FieldByName("CUPOM").AsInteger()), sqlBandeiras.FieldByName("NUMSERIE").AsString()},
        static_cast<int>(sqlBandeiras.FieldByName("ID_BANDEIRA").AsInteger()),
        static_cast<int>(sqlBandeiras.FieldByName("PARCELA").AsInteger()),
        static_cast<int>(bandeiras.FieldByName("ID").AsInteger()), bandeiras.FieldByName("DESCRICAO").AsString());
  } catch (const std::exception& e) {
    MostrarErro("Erro ao alterar: ", e);
  }
  // Reopens the card brands so the grid shows the new name, also after an error.
  dsVendasDataChange();
}

// Corrects the customer of the current coupon. The dialog is put into correction mode before it is
// shown, and its data is saved only when it is accepted.
void TFormConsultaVendas::btnClienteClick() {
  if (!sqlVendas.Active() || sqlVendas.IsEmpty()) return;
  TFormIdentificaCliente identifica(dm_, this);
  identifica.MostrarParaCorrecao();
  identifica.vTipoOperacao = "T";
  if (ui::ShowModal(identifica) == QDialog::Accepted) {
    const TClienteCupom cliente = identifica.ClienteDigitado();
    try {
      TManutencaoCupom(dm_).IdentificarCliente(ChaveDe(sqlVendas), cliente);
    } catch (const std::exception& e) {
      MostrarErro("Erro ao alterar: ", e);
    }
  }
  try {
    // The list is refreshed after a cancel or a failed save too, so its customer columns match the
    // database.
    sqlVendas.Refresh();
  } catch (const std::exception& e) {
    MostrarErro("Erro ao carregar os cupons: ", e);
  }
  identifica.FIDCliente = 0;
  identifica.LimparCampos();
}

}  // namespace cashier
