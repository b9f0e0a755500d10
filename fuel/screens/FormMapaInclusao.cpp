/*
 * Collects the key and data of a new map month and has CriarMes create it. The distributor can be
 * found by code, by the F2 search or by typing the start of the name, which fills a small grid;
 * these ways end with a code in EditCliente, and that code is what gets saved. The product is
 * found by code or F2. "Gravar" checks the required fields, builds the record from the boxes and
 * closes only when the creation throws nothing.
 */
#include "fuel/screens/FormMapaInclusao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "cashier/Sangria.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "fuel/MapaGas.h"
#include "platform/db/Dialect.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/InputQuery.h"
#include "registrations/screens/EditoresCadastro.h"

namespace fuel {

namespace {

using core::Aviso;

// Gives 0 for an empty box, for text such as "12a" and for a number too large for an int, so
// callers need no error path of their own.
int Codigo(const QLineEdit* e) {
  bool ok = false;
  const int n = e->text().trimmed().toInt(&ok);
  return ok ? n : 0;
}

double Numero(const QLineEdit* e) { return registrations::DecimalDe(e, false).AsFloat(); }

constexpr int kTeclaBaixo = 40, kEnter = 13;

}  // namespace

TFormMapaInclusao::TFormMapaInclusao(core::Tdm& dm, registrations::TdmCadastros& cad, int ano, QWidget* parent)
    : TFormPadrao(dm, parent), sqlFornecedores(dm.RESTDataBase, "sqlFornecedores"), cad_(cad), ano_(ano) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormMapaInclusao", {560, 380}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Inclusão de Movimento"));
  moldura.Titulo->setText(windowTitle());
  // A replaceable member: the default asks in an input box and keeps a cancel (nullopt) apart from
  // a typed value.
  PerguntarSaldo = [this]() -> std::optional<double> {
    QString texto;
    if (!ui::InputQuery(QStringLiteral("Informe o Estoque Anterior"), QStringLiteral("Informe o estoque Anterior"),
                        texto, this))
      return std::nullopt;
    return cashier::ValorSangria(texto.toStdString());
  };
  auto* campos = new QFormLayout();
  // Builds one row of code box, F2 button and name box. The pointers come in by reference because
  // the lambda assigns the form's members, which are not set before this call.
  const auto par = [this, campos](const char* rotulo, QLineEdit*& codigo, const char* nomeCodigo, QLineEdit*& nome,
                                  const char* nomeNome, QPushButton*& botao, const char* nomeBotao) {
    auto* linha = new QHBoxLayout();
    codigo = new QLineEdit(this);
    codigo->setObjectName(nomeCodigo);
    nome = new QLineEdit(this);
    nome->setObjectName(nomeNome);
    nome->setReadOnly(true);
    botao = cashier::NovoBotao(this, "F2", nomeBotao);
    linha->addWidget(codigo);
    linha->addWidget(botao);
    linha->addWidget(nome, 1);
    campos->addRow(QString::fromUtf8(rotulo), linha);
  };
  par("Distribuidora", EditCliente, "EditCliente", NomeCliente, "NomeCliente", btnCliente, "btnCliente");
  // The distributor's name doubles as the search box, so it is made writable again; the product's
  // name stays read-only.
  NomeCliente->setReadOnly(false);
  GridFornecedores = cashier::NovaGrade(this, sqlFornecedores, "GridFornecedores",
                                        {{"ID", "Código"}, {"CPF_CNPJ", "CPF CNPJ"}, {"RAZAOSOCIAL", "NOME"}});
  GridFornecedores->setMaximumHeight(140);
  GridFornecedores->hide();
  campos->addRow(QString(), GridFornecedores);
  par("Cód. Produto - GÁS", CodProd, "CodProd", NomeProduto, "NomeProduto", btnProduto, "btnProduto");
  cbxMes = registrations::NovaLista(this, {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                                           "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"});
  cbxMes->setObjectName("cbxMes");
  // No month is preselected: -1 lets btnGravarClick tell "not chosen" from January, which is index
  // 0.
  cbxMes->setCurrentIndex(-1);
  cbxTipo = registrations::NovaLista(this, {"DEP D.", "DEP R.", "PRT", "PRD"});
  cbxTipo->setObjectName("cbxTipo");
  // A type outside the list may be typed; btnGravarClick therefore reads the text, not the index.
  cbxTipo->setEditable(true);
  EditCNP = new QLineEdit(this);
  EditCNP->setObjectName("EditCNP");
  EditCapacidade = registrations::NovoDecimal(this, 2);
  EditCapacidade->setObjectName("EditCapacidade");
  EditPeso = registrations::NovoDecimal(this, 2);
  EditPeso->setObjectName("EditPeso");
  campos->addRow(QString::fromUtf8("Mês"), cbxMes);
  campos->addRow(QString::fromUtf8("Tipo de Instalação"), cbxTipo);
  campos->addRow(QStringLiteral("CNP"), EditCNP);
  campos->addRow(QStringLiteral("Capacidade"), EditCapacidade);
  campos->addRow(QStringLiteral("Peso"), EditPeso);
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  corpo->addLayout(campos);
  corpo->addStretch();
  auto* botoes = new QHBoxLayout();
  btnGravar = cashier::NovoBotao(this, "Gravar", "btnGravar");
  btnFechar = cashier::NovoBotao(this, "Fechar", "btnFechar");
  botoes->addStretch();
  botoes->addWidget(btnGravar);
  botoes->addWidget(btnFechar);
  corpo->addLayout(botoes);
  connect(btnCliente, &QPushButton::clicked, this, &TFormMapaInclusao::btnClienteClick);
  connect(btnProduto, &QPushButton::clicked, this, &TFormMapaInclusao::btnProdutoClick);
  connect(EditCliente, &QLineEdit::editingFinished, this, [this] { EditClienteExit(); });
  // textEdited fires for typing only. With textChanged, the setText calls of the lookups would
  // start a new search and could show the grid again.
  connect(NomeCliente, &QLineEdit::textEdited, this, &TFormMapaInclusao::NomeClienteChange);
  connect(GridFornecedores, &QTableView::doubleClicked, this, &TFormMapaInclusao::EscolherFornecedor);
  connect(CodProd, &QLineEdit::editingFinished, this, [this] { CodProdExit(); });
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnFechar, &QPushButton::clicked, this, &TFormMapaInclusao::reject);
}

void TFormMapaInclusao::btnClienteClick() {
  if (const auto fornecedor = cashier::PesquisarPessoa(dm_, this, 2, true, "Pesquisa de Distribuidoras")) {
    EditCliente->setText(QString::number(fornecedor->Id));
    NomeCliente->setText(cashier::Q(fornecedor->Nome));
    cbxMes->setFocus();
  }
}

// An empty code or "0" counts as no distributor and passes. Text that is no number is looked up as
// code 0.
bool TFormMapaInclusao::EditClienteExit() {
  const QString texto = EditCliente->text().trimmed();
  if (texto.isEmpty() || texto == "0") {
    NomeCliente->clear();
    return true;
  }
  db::TQuery q(dm_.RESTDataBase);
  q.SetSQL("SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE ID = :ID AND TIPO_CAD = 2");
  q.ParamByName("ID").SetAsInteger(Codigo(EditCliente));
  q.Open();
  if (q.IsEmpty()) {
    Aviso("Código do cliente não encontrado!");
    EditCliente->setFocus();
    return false;
  }
  NomeCliente->setText(cashier::Q(q.FieldByName("RAZAOSOCIAL").AsString()));
  return true;
}

void TFormMapaInclusao::NomeClienteChange() {
  const std::string texto = rtl::UpperCase(rtl::Trim(NomeCliente->text().toStdString()));
  // Closed before the empty test, so that rows of the previous search can no longer be chosen by
  // key or double click.
  sqlFornecedores.Close();
  if (texto.empty()) {
    GridFornecedores->hide();
    return;
  }
  // Inactive suppliers are left out of the name search, though EditClienteExit still accepts their
  // code. A null INATIVO counts as active.
  sqlFornecedores.SetSQL("SELECT ID, CPF_CNPJ, RAZAOSOCIAL FROM CLIENTES WHERE TIPO_CAD = 2 "
                         "AND COALESCE(INATIVO, 'N') <> 'S' AND UPPER(RAZAOSOCIAL) LIKE :NOME" +
                         std::string(db::Dialect::LikeEscape) + " ORDER BY RAZAOSOCIAL");
  sqlFornecedores.ParamByName("NOME").SetAsString(db::Dialect::LikeStartsWith(texto));
  sqlFornecedores.Open();
  GridFornecedores->setVisible(!sqlFornecedores.IsEmpty());
}

void TFormMapaInclusao::EscolherFornecedor() {
  if (!sqlFornecedores.Active() || sqlFornecedores.IsEmpty()) return;
  EditCliente->setText(QString::number(sqlFornecedores.FieldByName("ID").AsInteger()));
  GridFornecedores->hide();
  // The name is filled by the same lookup as a typed code; the focus moves on only if that lookup
  // succeeds.
  if (EditClienteExit()) cbxMes->setFocus();
}

// The down arrow moves from the name box into the grid while the search has rows; other keys go to
// the base form.
void TFormMapaInclusao::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  if (Key == kTeclaBaixo && focusWidget() == NomeCliente && sqlFornecedores.Active() && !sqlFornecedores.IsEmpty()) {
    GridFornecedores->show();
    GridFornecedores->setFocus();
    Handled = true;
    return;
  }
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
}

void TFormMapaInclusao::FormKeyPress(QChar& Key) {
  if (Key == QChar(kEnter) && GridFornecedores->isVisible()) {
    const QWidget* foco = focusWidget();
    // In the grid, Enter takes the current row. In the name box it does so only for a single
    // match: with three matches, the key goes on to the base form.
    if (foco == GridFornecedores || (foco == NomeCliente && sqlFornecedores.RecordCount() == 1)) {
      // The key is emptied so that nothing after this handler acts on the same Enter.
      Key = QChar();
      EscolherFornecedor();
      return;
    }
  }
  TFormPadrao::FormKeyPress(Key);
}

void TFormMapaInclusao::btnProdutoClick() {
  if (const auto produto = cashier::PesquisarProduto(dm_, this)) {
    CodProd->setText(QString::number(produto->Id));
    NomeProduto->setText(cashier::Q(produto->Nome));
  }
}

bool TFormMapaInclusao::CodProdExit() {
  // An empty code may be left here; btnGravarClick is where it is refused.
  if (CodProd->text().trimmed().isEmpty()) return true;
  db::TQuery q(dm_.RESTDataBase);
  q.SetSQL("SELECT DESCRICAO FROM PRODUTOS WHERE ID = :ID");
  q.ParamByName("ID").SetAsInteger(Codigo(CodProd));
  q.Open();
  if (q.IsEmpty()) {
    Aviso("Produto não encontrado!");
    CodProd->setFocus();
    return false;
  }
  NomeProduto->setText(cashier::Q(q.FieldByName("DESCRICAO").AsString()));
  return true;
}

bool TFormMapaInclusao::btnGravarClick() {
  const auto recusa = [](QWidget* campo, const char* texto) {
    Aviso(texto);
    campo->setFocus();
    return false;
  };
  if (EditCliente->text().trimmed().isEmpty()) return recusa(EditCliente, "Favor informar o distribuidor");
  if (CodProd->text().trimmed().isEmpty()) return recusa(CodProd, "Favor informar o Código do Gás");
  if (cbxMes->currentIndex() < 0) return recusa(cbxMes, "Favor informar o Mês");
  TNovoMes n;
  // The list counts from 0 and the key from 1: January is index 0 and month 1, December index 11
  // and month 12. The year is the one given to the constructor.
  n.Chave = {cbxMes->currentIndex() + 1, ano_, Codigo(CodProd)};
  n.Fornecedor = Codigo(EditCliente);
  n.TipoInst = cbxTipo->currentText().toStdString();
  n.Cnp = EditCNP->text().toStdString();
  n.Capacidade = Numero(EditCapacidade);
  n.Peso = Numero(EditPeso);
  try {
    // The question is passed as a callback, so it is asked only if CriarMes calls it. A cancelled
    // question counts as a balance of 0.
    CriarMes(dm_, cad_, n, [this] { return PerguntarSaldo().value_or(0); });
  } catch (const std::exception& e) {
    // The dialog stays open after a failure, with the typed values kept for another try.
    cashier::MostrarErro("Erro ao incluir o movimento: ", e);
    return false;
  }
  accept();
  return true;
}

}  // namespace fuel
