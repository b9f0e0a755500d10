/*
 * Extends the entry dialog with a model row and a new title; the inherited "Gravar" check runs
 * unchanged, so an empty model is accepted.
 */
#include "fuel/screens/FormMapaGasInclusaoCF.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace fuel {

TFormMapaGasInclusaoCF::TFormMapaGasInclusaoCF(core::Tdm& dm, QWidget* parent) : TFormMapaGasInclusaoNF(dm, parent) {
  setWindowTitle(QString::fromUtf8("Inclusão de Saída"));
  LabelTitulo->setText(windowTitle());
  EditModelo = new QLineEdit(this);
  EditModelo->setObjectName("EditModelo");
  EditModelo->setMaxLength(100);
  campos_->addRow(QStringLiteral("Modelo"), EditModelo);
}

TDocumentoGas TFormMapaGasInclusaoCF::Documento() const {
  // The base fills the common fields; the model is added as typed, untrimmed.
  TDocumentoGas d = TFormMapaGasInclusaoNF::Documento();
  d.Modelo = EditModelo->text().toStdString();
  return d;
}

}  // namespace fuel
