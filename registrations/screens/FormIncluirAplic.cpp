/*
 * Asks for a vehicle and a description in a small modal dialog and writes nothing to the database
 * itself. The constructor fills the vehicle list from the module's query, and Gravar checks both
 * inputs before closing with Accepted. The caller then takes the values from the dialog, so it
 * must read them before destroying it.
 */
#include "registrations/screens/FormIncluirAplic.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/screens/base/MolduraTela.h"
#include "core/screens/base/PecasCadastro.h"
#include "platform/db/Query.h"
#include "platform/ui/Controles.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadRegistro.h"

namespace registrations {

TFormIncluirAplic::TFormIncluirAplic(TdmCadastros& cad, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("Incluir Aplicação"));
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormIncluirAplic", {520, 200}, [this] { reject(); });
  moldura.Titulo->setText(windowTitle());
  auto* campos = new QFormLayout();
  cbxVeiculo = new QComboBox(this);
  cbxVeiculo->setObjectName("cbxVeiculo");
  db::TQuery& veiculos = cad.qryVeiculos;
  // Closing first makes the shared query run again, so vehicles added since it was last opened are
  // listed. The loop leaves its cursor past the last row.
  veiculos.Close();
  veiculos.Open();
  for (veiculos.First(); !veiculos.Eof(); veiculos.Next())
    cbxVeiculo->addItem(QString::fromStdString(veiculos.FieldByName("MARCA").AsString() + "; " +
                                               veiculos.FieldByName("MODELO").AsString()),
                        QVariant::fromValue<qlonglong>(veiculos.FieldByName("ID").AsInteger()));
  // Adding the first item to an empty combo box selects it; going back to -1 forces a deliberate
  // choice, which Gravar tests for.
  cbxVeiculo->setCurrentIndex(-1);
  EdDescricao = new QLineEdit(this);
  EdDescricao->setObjectName("EdDescricao");
  ui::DigitarMaiusculas(EdDescricao);
  campos->addRow(QStringLiteral("Veiculo"), cbxVeiculo);
  campos->addRow(QString::fromUtf8("Descrição"), EdDescricao);
  moldura.Layout->addLayout(campos);
  auto* botoes = new QHBoxLayout();
  auto* gravar = new QPushButton(QStringLiteral("Gravar"), this);
  gravar->setObjectName("btnGravar");
  auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
  fechar->setObjectName("btnFecharAplic");
  connect(gravar, &QPushButton::clicked, this, [this] { Gravar(); });
  connect(fechar, &QPushButton::clicked, this, [this] { reject(); });
  botoes->addStretch(1);
  botoes->addWidget(gravar);
  botoes->addWidget(fechar);
  moldura.Layout->addLayout(botoes);
}

// With nothing selected the item data is an invalid QVariant, which converts to 0.
std::int64_t TFormIncluirAplic::VeiculoEscolhido() const { return cbxVeiculo->currentData().toLongLong(); }

// The first missing input gets the message and the focus, and the dialog stays open. A description
// of spaces alone counts as missing.
void TFormIncluirAplic::Gravar() {
  if (cbxVeiculo->currentIndex() < 0) {
    Aviso("Favor informar o veículo.");
    cbxVeiculo->setFocus();
    return;
  }
  if (EdDescricao->text().trimmed().isEmpty()) {
    Aviso("Favor informar a descrição.");
    EdDescricao->setFocus();
    return;
  }
  accept();
}

}  // namespace registrations
