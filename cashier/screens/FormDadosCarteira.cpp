/*
 * Lets the operator pick the digital wallet of a tender from a fixed list. The constructor builds
 * the window, FormShow fills the list, and "OK" closes the dialog as accepted once a name is
 * selected. The caller then reads the choice as text with Carteira().
 */
#include "cashier/screens/FormDadosCarteira.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "platform/rtl/Strings.h"

namespace cashier {

TFormDadosCarteira::TFormDadosCarteira(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormDadosCarteira", {360, 180}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Informe o Tipo de Carteira"));
  LabelTitulo = moldura.Titulo;
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 10, 10, 10);
  corpo->addWidget(new QLabel(QStringLiteral("Carteira Digital"), this));
  cbxCarteira = new QComboBox(this);
  cbxCarteira->setObjectName("cbxCarteira");
  corpo->addWidget(cbxCarteira);
  auto* botoes = new QHBoxLayout();
  btnOK = NovoBotao(this, "OK", "btnOK");
  btnCancelar = NovoBotao(this, "CANCELAR", "btnCancelar");
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  corpo->addLayout(botoes);
  moldura.Layout->addLayout(corpo);
  connect(btnOK, &QPushButton::clicked, this, &TFormDadosCarteira::btnDinClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDadosCarteira::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // The names are added on every showing, so without this a second one would list all six twice.
  // The earlier choice goes with them, and the dialog starts again on "pix".
  cbxCarteira->clear();
  cbxCarteira->addItems({"pix", "ame", "pagseguro", "mercadopago", "picpay", "cielopay"});
  cbxCarteira->setCurrentIndex(0);
}

std::string TFormDadosCarteira::Carteira() const { return cbxCarteira->currentText().toStdString(); }

void TFormDadosCarteira::btnDinClick() {
  // FormShow selects an entry, so the text is blank only while the list has nothing selected.
  if (rtl::Trim(Carteira()).empty()) {
    core::TExec::ShowMess("Favor informar a Carteira Digital", "Aviso", {"OK"}, core::MessAviso);
    cbxCarteira->setFocus();
    return;
  }
  accept();
}

}  // namespace cashier
