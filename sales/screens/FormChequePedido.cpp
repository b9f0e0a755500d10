/*
 * Collects the details of one cheque in a modal form. The constructor builds the fields and wires
 * the button and the cross to accept and reject; nothing is saved here, so the caller reads the
 * public editors after the dialog was accepted, while the form still exists.
 */
#include "sales/screens/FormChequePedido.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/screens/base/MolduraTela.h"
#include "platform/ui/EditorData.h"

namespace sales {

namespace {

QLineEdit* Editor(QWidget* pai, const char* nome) {
  auto* editor = new QLineEdit(pai);
  editor->setObjectName(QString::fromUtf8(nome));
  return editor;
}

}  // namespace

TFormChequePedido::TFormChequePedido(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormChequePedido", {420, 300}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Dados do Cheque"));
  LabelTitulo = moldura.Titulo;

  auto* campos = new QFormLayout();
  campos->setContentsMargins(10, 10, 10, 10);
  EditBanco = Editor(this, "EditBanco");
  EditAgencia = Editor(this, "EditAgencia");
  EditConta = Editor(this, "EditConta");
  EditCheque = Editor(this, "EditCheque");
  EditNome = Editor(this, "EditNome");
  // Starts at today, so a date left untouched means a cheque due today.
  EditData = new ui::TDateEdit(QDate::currentDate(), this);
  EditData->setObjectName("EditData");
  EditData->setCalendarPopup(true);
  EditData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  campos->addRow(QStringLiteral("Banco"), EditBanco);
  campos->addRow(QString::fromUtf8("Agência"), EditAgencia);
  campos->addRow(QStringLiteral("Conta"), EditConta);
  campos->addRow(QStringLiteral("Cheque"), EditCheque);
  campos->addRow(QStringLiteral("Vencimento"), EditData);
  campos->addRow(QString::fromUtf8("Nome impresso no cheque"), EditNome);
  moldura.Layout->addLayout(campos);

  btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
  btnConfirmar->setObjectName("btnConfirmar");
  // Keeps Enter in a text field from pressing the button through Qt's auto-default, which would
  // close the form half filled.
  btnConfirmar->setAutoDefault(false);
  moldura.Layout->addWidget(btnConfirmar);
  connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormChequePedido::FormShow() {
  TFormPadrao::FormShow();
  // Copied at show time, so a window title changed after construction reaches the heading too.
  LabelTitulo->setText(windowTitle());
}

}  // namespace sales
