/*
 * Prompts for a password and ends in accept or reject, without judging the text, which the caller
 * reads from Password. The constructor builds the dialog once; each showing only refreshes the
 * title and puts the cursor in the field. The text is not cleared here.
 */
#include "core/screens/PasswordDlg2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/screens/base/MolduraTela.h"

namespace core {

TPasswordDlg2* PasswordDlg2 = nullptr;

TPasswordDlg2::TPasswordDlg2(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Senha"));
  // Closing a visible QDialog ends in reject, so the X gives the same result as "Fechar".
  const TMoldura moldura = MontarMoldura(*this, "PasswordDlg2", {320, 150}, [this] { close(); });
  LabelTitulo = moldura.Titulo;
  btnFechar = moldura.Fechar;

  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(16, 12, 16, 12);
  Password = new QLineEdit(this);
  Password->setObjectName("Password");
  Password->setEchoMode(QLineEdit::Password);
  // 42 is the character code of "*", used in place of the style's own mask character.
  Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  Password->setMaxLength(kTamanhoMaximo);
  corpo->addWidget(Password);

  auto* botoes = new QHBoxLayout();
  botoes->addStretch();
  OKBtn = new QPushButton(QStringLiteral("Ok"), this);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = new QPushButton(QStringLiteral("Fechar"), this);
  CancelBtn->setObjectName("CancelBtn");
  // An auto-default button would take over the default role when it gets the focus.
  CancelBtn->setAutoDefault(false);
  OKBtn->setDefault(true);  // Enter in the field confirms, as in any password prompt
  botoes->addWidget(OKBtn);
  botoes->addWidget(CancelBtn);
  corpo->addLayout(botoes);
  moldura.Layout->addLayout(corpo);

  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPasswordDlg2::showEvent(QShowEvent* event) {
  // Copied at each showing, so a title set after construction also reaches the frame.
  LabelTitulo->setText(windowTitle());
  Password->setFocus();
  QDialog::showEvent(event);
}

}  // namespace core
