/*
 * Builds a small form of date, number, series, quantity and value, checks it on "Gravar" and hands
 * the typed values over as one document record. Accepting the dialog stores nothing: the caller
 * reads Documento() after an accepted close, while the dialog object still exists. A derived
 * dialog can append rows to the shared form layout and override Documento().
 */
#include "fuel/screens/FormMapaGasInclusaoNF.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "registrations/screens/EditoresCadastro.h"

namespace fuel {

TFormMapaGasInclusaoNF::TFormMapaGasInclusaoNF(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormMapaGasInclusaoNF", {420, 300}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Inclusão de Entrada"));
  LabelTitulo = moldura.Titulo;
  // The caption is a copy of the window title, so a derived constructor that changes the title has
  // to copy it again.
  LabelTitulo->setText(windowTitle());
  campos_ = new QFormLayout();
  EditData = registrations::NovaData(this);
  EditData->setObjectName("EditData");
  EditNumero = new QLineEdit(this);
  EditNumero->setObjectName("EditNumero");
  EditNumero->setMaxLength(100);
  EditSerie = new QLineEdit(this);
  EditSerie->setObjectName("EditSerie");
  EditSerie->setMaxLength(100);
  EditQtd = registrations::NovoDecimal(this, 2);
  EditQtd->setObjectName("EditQtd");
  EditValor = registrations::NovoDecimal(this, 2);
  EditValor->setObjectName("EditValor");
  campos_->addRow(QStringLiteral("Data"), EditData);
  campos_->addRow(QString::fromUtf8("Número NF"), EditNumero);
  campos_->addRow(QString::fromUtf8("Série"), EditSerie);
  campos_->addRow(QStringLiteral("Qtd"), EditQtd);
  campos_->addRow(QStringLiteral("Valor"), EditValor);
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  corpo->addLayout(campos_);
  corpo->addStretch();
  auto* botoes = new QHBoxLayout();
  btnGravar = cashier::NovoBotao(this, "Gravar", "btnGravar");
  btnFechar = cashier::NovoBotao(this, "Fechar", "btnFechar");
  botoes->addStretch();
  botoes->addWidget(btnGravar);
  botoes->addWidget(btnFechar);
  corpo->addLayout(botoes);
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnFechar, &QPushButton::clicked, this, &TFormMapaGasInclusaoNF::reject);
}

// The checks run in row order and stop at the first failure, which gets the focus. Series and
// value are not checked and may stay empty.
bool TFormMapaGasInclusaoNF::btnGravarClick() {
  const auto recusa = [](QLineEdit* campo, const char* texto) {
    core::TExec::ShowMess(texto, "Aviso", {"OK"}, core::MessAviso);
    campo->setFocus();
    return false;
  };
  if (registrations::DataDe(EditData).IsNull()) return recusa(EditData, "Favor informar a data.");
  // Only the test trims: a number made of blanks is refused, but " 12 " reaches Documento() with
  // its blanks.
  if (EditNumero->text().trimmed().isEmpty()) return recusa(EditNumero, "Favor informar Número NF.");
  if (registrations::DecimalDe(EditQtd, false).AsFloat() <= 0) return recusa(EditQtd, "Favor informar Quantidade.");
  accept();
  return true;
}

TDocumentoGas TFormMapaGasInclusaoNF::Documento() const {
  TDocumentoGas d;
  d.Data = registrations::DataDe(EditData).AsDateTime();
  d.Numero = EditNumero->text().toStdString();
  d.Serie = EditSerie->text().toStdString();
  d.Qtd = registrations::DecimalDe(EditQtd, false).AsFloat();
  d.Valor = registrations::DecimalDe(EditValor, false).AsFloat();
  return d;
}

}  // namespace fuel
