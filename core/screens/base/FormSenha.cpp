/*
 * A modal password prompt built in code: a frameless dialog with a title bar, one masked line and
 * two buttons. Enter in the line goes through EditSenhaReturnPressed, which turns away blank text
 * and then joins the path of the OK button in btnOKClick. There the typed text is checked against
 * the installation settings; only a match accepts the dialog, so the caller reads the outcome from
 * the dialog's result.
 */
#include "core/screens/base/FormSenha.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/InstallationSettings.h"
#include "platform/ui/TitleBar.h"

namespace core {

// The settings are kept by reference and read at each attempt, so they must outlive the dialog.
TFormSenha::TFormSenha(const InstallationSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName("FormSenha");
  setWindowTitle(QStringLiteral("Digite a Senha"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(360, 170);
  setStyleSheet("#FormSenha { border: 1px solid #202020; background: white; }");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 12);
  layout->addWidget(new ui::TitleBar(this));

  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(16, 12, 16, 0);
  EditSenha = new QLineEdit(this);
  EditSenha->setObjectName("EditSenha");
  EditSenha->setEchoMode(QLineEdit::Password);
  EditSenha->setMinimumHeight(30);
  corpo->addWidget(EditSenha);

  auto* botoes = new QHBoxLayout();
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName("btnOK");
  // Without auto-default, Enter in the line does not also click a button, which would check the
  // password twice.
  btnOK->setAutoDefault(false);
  btnCancelar = new QPushButton(QStringLiteral("CANCELAR"), this);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->setAutoDefault(false);
  for (QPushButton* b : {btnOK, btnCancelar}) {
    b->setMinimumHeight(34);
    b->setCursor(Qt::PointingHandCursor);
    botoes->addWidget(b);
  }
  corpo->addStretch();
  corpo->addLayout(botoes);
  layout->addLayout(corpo);

  connect(EditSenha, &QLineEdit::returnPressed, this, &TFormSenha::EditSenhaReturnPressed);
  connect(btnOK, &QPushButton::clicked, this, &TFormSenha::btnOKClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  EditSenha->setFocus();
}

void TFormSenha::EditSenhaReturnPressed() {
  // Trimming serves this test only; the password is checked exactly as typed, outer spaces
  // included.
  if (EditSenha->text().trimmed().isEmpty()) {
    TExec::ShowMess("Favor Preencher a Senha", "Aviso", {"OK"}, MessError);
    return;
  }
  btnOKClick();
}

void TFormSenha::btnOKClick() {
  if (settings_.CheckSupportPassword(EditSenha->text().toStdString())) {
    accept();
    return;
  }
  // The dialog stays open with the text kept, so the user can correct it.
  TExec::ShowMess("A Senha Está Incorreta Favor Corrigir ou Contactar o Suporte", "Erro", {"OK"},
                  MessError);
}

}  // namespace core
