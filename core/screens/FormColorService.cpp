/*
 * Shows a small dialog that takes a description and a price, and lets the confirm button close it
 * with an OK result once both are filled. btnConfirmaClick is the gate: it reads the price through
 * Preco, then either accepts or warns and keeps the dialog open. Cancelling rejects without
 * looking at the fields.
 */
#include "core/screens/FormColorService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "registrations/screens/EditoresCadastro.h"

namespace core {

TFormColorService* FormColorService = nullptr;

TFormColorService::TFormColorService(Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  setObjectName("FormColorService");
  setWindowTitle(QStringLiteral("COLOR SERVICE"));
  resize(420, 150);

  auto* layout = new QVBoxLayout(this);
  auto* campos = new QFormLayout();
  EditDescricao = new QLineEdit(this);
  EditDescricao->setObjectName("EditDescricao");
  Valor = registrations::NovoDecimal(this, 2);
  Valor->setObjectName("Valor");
  campos->addRow(QStringLiteral("Descrição"), EditDescricao);
  campos->addRow(QStringLiteral("Preço"), Valor);
  layout->addLayout(campos);

  auto* botoes = new QHBoxLayout();
  botoes->addStretch();
  btnConfirma = new QPushButton(QStringLiteral("&Confirma"), this);
  btnConfirma->setObjectName("btnConfirma");
  btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  btnCancelar->setObjectName("btnCancelar");
  for (QPushButton* b : {btnConfirma, btnCancelar}) {
    // In a QDialog an auto-default button is pressed by Enter; with this off, Enter in a field
    // does not confirm or cancel.
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  layout->addLayout(botoes);

  connect(btnConfirma, &QPushButton::clicked, this, &TFormColorService::btnConfirmaClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

double TFormColorService::Preco() const {
  const rtl::Variant preco = registrations::DecimalDe(Valor, false);
  // A null turns into 0, so a blank price fails the "> 0" test of btnConfirmaClick just as a typed
  // zero does.
  return preco.IsNull() ? 0 : preco.AsFloat();
}

void TFormColorService::btnConfirmaClick() {
  // A description of blanks is a description: it is not trimmed.
  if (!EditDescricao->text().isEmpty() && Preco() > 0) {
    accept();
    return;
  }
  // The answer is not read: either button leads back to the description, even when only the price
  // is missing.
  TExec::ShowMess("Favor preencher os valores!", "Aviso", {"SIM", "NÃO"}, MessAviso);
  EditDescricao->setFocus();
}

}  // namespace core
