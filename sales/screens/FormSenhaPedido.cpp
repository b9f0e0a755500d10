/*
 * Asks for a seller's password in a small modal dialog and tells the caller how it ended.
 * PedirSenhaVendedor builds the dialog, waits for it to close, reads the box and, when something
 * was typed, checks it against the stored hash. The dialog itself compares nothing: it only closes
 * as accepted or rejected.
 */
#include "sales/screens/FormSenhaPedido.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/screens/base/MolduraTela.h"
#include "core/PasswordHash.h"
#include "platform/ui/Seams.h"
#include "sales/screens/PecasPedido.h"

namespace sales {

TFormSenhaPedido::TFormSenhaPedido(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormSenhaPedido", {320, 160}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Senha"));
  LabelTitulo = moldura.Titulo;
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 10, 10, 10);
  corpo->addWidget(NovoRotulo(this, QStringLiteral("Digite sua senha"), "LabelSenha"));
  Password = NovoEditor(this, "Password");
  Password->setEchoMode(QLineEdit::Password);
  corpo->addWidget(Password);
  auto* botoes = new QHBoxLayout();
  btnOK = NovoBotao(this, QStringLiteral("OK"), "btnOK");
  btnCancelar = NovoBotao(this, QStringLiteral("CANCELAR"), "btnCancelar");
  botoes->addStretch();
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  corpo->addLayout(botoes);
  moldura.Layout->addLayout(corpo);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSenhaPedido::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  Password->setFocus();
}

// Enter counts as "OK" only while the focus is in the password box; other keys go on to the base
// form. The key is blanked before accept() so that the same Enter is not handled again.
void TFormSenhaPedido::FormKeyPress(QChar& Key) {
  if (Key == QChar(kEnter) && focusWidget() == Password) {
    Key = QChar();
    accept();
    return;
  }
  TFormPadrao::FormKeyPress(Key);
}

bool SenhaVendedorConfere(const std::string& digitada, const std::string& armazenada) {
  return core::VerifyPassword(digitada, armazenada);
}

// The dialog is a local object, so its text is read here before it is destroyed. Only a wrong
// password shows a message; a cancelled or empty prompt returns without one, and the caller
// decides what to do.
TSenhaDigitada PedirSenhaVendedor(core::Tdm& dm, QWidget* pai, const std::string& armazenada) {
  TFormSenhaPedido senha(dm, pai);
  senha.Password->clear();
  if (ui::ShowModal(senha) != QDialog::Accepted) return TSenhaDigitada::Cancelada;
  const std::string digitada = S(senha.Password->text());
  // Tested before the hash, so an accepted but empty box is reported as Vazia and not as Errada.
  if (digitada.empty()) return TSenhaDigitada::Vazia;
  if (SenhaVendedorConfere(digitada, armazenada)) return TSenhaDigitada::Correta;
  Aviso("Senha incorreta");
  return TSenhaDigitada::Errada;
}

}  // namespace sales
