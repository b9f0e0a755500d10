/*
 * Collects one cash operation and hands it back through small read methods, without storing it.
 * The constructor builds the fields, FormShow loads sellers and accounts from the database and
 * applies a preset seller, and OKClick checks the input before accepting. A caller sets vVendedor
 * and calls ExigirConta before showing the dialog, and reads the values after it was accepted.
 */
#include "cashier/screens/FormDespesa.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

// Fills a list with a blank first entry and the id/name rows of a statement.
void Preencher(QComboBox& lista, core::Tdm& dm, const std::string& sql) {
  lista.clear();
  // Id 0 on the blank entry is what IdVendedor() and IdConta() report as "none". Being added
  // before the query runs, it is there even when the query fails, and as the first entry it
  // becomes the selected one.
  lista.addItem(QString(), 0);
  db::TQuery consulta(dm.RESTDataBase);
  consulta.SetSQL(sql);
  consulta.Open();
  // Columns are read by position, so a statement passed in must select the id first and the name
  // second.
  for (consulta.First(); !consulta.Eof(); consulta.Next())
    lista.addItem(Q(consulta.Fields(1).AsString()), static_cast<int>(consulta.Fields(0).AsInteger()));
}

}  // namespace

const std::vector<std::string>& TFormDespesa::Grupos() {
  // The order is part of the contract: TipoGrupo() tells credits from debits by position, so a new
  // group belongs at the end.
  static const std::vector<std::string> grupos = {"DESPESA", "RETIRADA",   "CREDITO",       "SOBRA",
                                                  "FALTA",   "FORNECEDOR", "ADMINISTRATIVO"};
  return grupos;
}

TFormDespesa::TFormDespesa(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormDespesa", {420, 260}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Operação"));
  LabelTitulo = moldura.Titulo;

  // The body keeps the screens' margin from the frame and their spacing
  // between a caption and its box and between the buttons.
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  auto* campos = new QFormLayout();
  cbxGrupo = new QComboBox(this);
  cbxGrupo->setObjectName("cbxGrupo");
  for (const std::string& g : Grupos()) cbxGrupo->addItem(Q(g));
  // Adding items selected the first one by itself. This undoes it, so that Grupo() stays empty
  // until the user chooses.
  cbxGrupo->setCurrentIndex(-1);
  cbxVendedor = new QComboBox(this);
  cbxVendedor->setObjectName("cbxVendedor");
  EditHistorico = new QLineEdit(this);
  EditHistorico->setObjectName("EditHistorico");
  EditHistorico->setMaxLength(100);
  EditValor = new QLineEdit(this);
  EditValor->setObjectName("EditValor");
  EditValor->setAlignment(Qt::AlignRight);
  cbxConta = new QComboBox(this);
  cbxConta->setObjectName("cbxConta");
  campos->addRow(QStringLiteral("Grupo"), cbxGrupo);
  campos->addRow(QStringLiteral("Vendedor"), cbxVendedor);
  campos->addRow(QString::fromUtf8("Descrição"), EditHistorico);
  campos->addRow(QStringLiteral("Valor"), EditValor);
  campos->addRow(QStringLiteral("Conta"), cbxConta);
  campos->setRowVisible(cbxConta, false);
  corpo->addLayout(campos);
  corpo->addStretch();

  auto* botoes = new QHBoxLayout();
  btnOK = NovoBotao(this, "OK", "btnOK");
  btnCancelar = NovoBotao(this, "CANCELAR", "btnCancelar");
  botoes->addStretch();
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  corpo->addLayout(botoes);

  connect(btnOK, &QPushButton::clicked, this, &TFormDespesa::OKClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDespesa::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // A failed load is reported and the dialog stays usable. If the sellers fail, the accounts are
  // not read either, and IdConta() then gives 0.
  try {
    Preencher(*cbxVendedor, dm_, "SELECT ID, NOME FROM VENDEDOR ORDER BY NOME, ID");
    Preencher(*cbxConta, dm_, "SELECT ID, DESCRICAO FROM CONTAS ORDER BY DESCRICAO, ID");
  } catch (const std::exception& e) {
    MostrarErro("Erro ao carregar as listas: ", e);
  }
  // The preset is applied here because filling the list has just reset the selection. An id that
  // is not in the list leaves the blank entry selected, so IdVendedor() gives 0.
  if (vVendedor > 0) {
    const int indice = cbxVendedor->findData(vVendedor);
    if (indice >= 0) cbxVendedor->setCurrentIndex(indice);
  }
}

void TFormDespesa::ExigirConta() {
  // The flag makes OKClick insist on an account; showing the row gives the user the means to
  // choose one. Both have to change together.
  exigirConta_ = true;
  if (auto* campos = findChild<QFormLayout*>()) campos->setRowVisible(cbxConta, true);
}

int TFormDespesa::IndiceGrupo() const { return cbxGrupo->currentIndex(); }

std::string TFormDespesa::Grupo() const {
  return IndiceGrupo() < 0 ? std::string() : cbxGrupo->currentText().toStdString();
}

std::string TFormDespesa::TipoGrupo() const {
  const int grupo = IndiceGrupo();
  // CREDITO (2) and SOBRA (3) give "C". The other positions give "D", and so does -1, when no
  // group was chosen.
  return grupo == 2 || grupo == 3 ? "C" : "D";
}

int TFormDespesa::IdVendedor() const { return cbxVendedor->currentIndex() < 0 ? 0 : cbxVendedor->currentData().toInt(); }

int TFormDespesa::IdConta() const { return cbxConta->currentIndex() < 0 ? 0 : cbxConta->currentData().toInt(); }

std::string TFormDespesa::Historico() const { return EditHistorico->text().toStdString(); }

// Empty text reads as 0. OKClick has already refused text that is no number, so an accepted dialog
// does not turn a typing error into 0 here.
double TFormDespesa::Valor() const { return rtl::StrToFloatDef(rtl::Trim(EditValor->text().toStdString()), 0.0); }

void TFormDespesa::OKClick() {
  const std::string valor = rtl::Trim(EditValor->text().toStdString());
  double lido = 0;
  // An empty value is let through and later reads as 0; only text that is present and cannot be
  // read as a number stops the dialog.
  if (!valor.empty() && !rtl::TryStrToFloat(valor, lido)) {
    core::TExec::ShowMess("Valor inválido: " + valor, "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  // An id of 0 means either the blank entry or no selection at all, so one test covers both.
  if (exigirConta_ && IdConta() <= 0) {
    core::TExec::ShowMess("Favor informar a conta.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  accept();
}

}  // namespace cashier
