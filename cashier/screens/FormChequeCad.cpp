/*
 * Collects the data of one cheque and writes it into the row that the caller left pending in the
 * shared dataset `cheques_`. Saving copies the editors into that row, posts it and closes the
 * dialog as accepted. Every other way out goes through `reject()`, which cancels the pending row
 * first, so an accepted result means the cheque was posted.
 */
#include "cashier/screens/FormChequeCad.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "platform/db/DataSet.h"
#include "registrations/screens/EditoresCadastro.h"

namespace cashier {

// The dataset is kept by reference and stays the caller's. It must outlive the dialog and already
// be in an editing state, because nothing here starts the append.
TFormChequeCad::TFormChequeCad(core::Tdm& dm, db::TDataSet& cheques, QWidget* parent)
    : TFormPadrao(dm, parent), cheques_(cheques) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormChequeCad", {520, 420}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Cadastro de Cheques"));
  moldura.Titulo->setText(windowTitle());
  auto* campos = new QFormLayout();
  // Each editor gets the dialog as parent, so Qt deletes it with the dialog, and its object name
  // equals the member's name.
  const auto texto = [this, campos](const char* rotulo, const char* nome) {
    auto* e = registrations::NovoTexto(this, true);
    e->setObjectName(nome);
    campos->addRow(QString::fromUtf8(rotulo), e);
    return e;
  };
  EditCPF = texto("CPF / CNPJ", "EditCPF");
  EditContato = texto("Nome Cheque", "EditContato");
  EditResponsavel = texto("Responsável", "EditResponsavel");
  EditFone = texto("Fone", "EditFone");
  EditBanco = texto("Banco", "EditBanco");
  EditAgencia = texto("Agência", "EditAgencia");
  EditConta = texto("Conta", "EditConta");
  EditCheque = texto("Cheque", "EditCheque");
  EditData = registrations::NovaData(this);
  EditData->setObjectName("EditData");
  campos->addRow(QStringLiteral("Data Cheque"), EditData);
  EditValor = registrations::NovoDecimal(this, 2);
  EditValor->setObjectName("EditValor");
  campos->addRow(QStringLiteral("Valor"), EditValor);
  moldura.Layout->addLayout(campos);
  auto* botoes = new QHBoxLayout();
  btnSalvar = NovoBotao(this, "Salvar", "btnSalvar");
  btnCancelar = NovoBotao(this, "Cancelar", "btnCancelar");
  botoes->addStretch();
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  moldura.Layout->addLayout(botoes);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, &TFormChequeCad::reject);
}

bool TFormChequeCad::btnSalvarClick() {
  // Pairs each text column with its editor; a new text field needs an entry here as well as an
  // editor in the constructor.
  const std::vector<std::pair<const char*, QLineEdit*>> textos = {
      {"CPF_CNPJ", EditCPF}, {"CONTATO", EditContato}, {"RESPONSAVEL", EditResponsavel}, {"FONE", EditFone},
      {"BANCO", EditBanco},  {"AGENCIA", EditAgencia}, {"CONTA", EditConta},             {"CHEQUE", EditCheque}};
  try {
    for (const auto& [campo, editor] : textos) cheques_.FieldByName(campo).SetAsString(registrations::TextoDe(editor));
    cheques_.FieldByName("DATA_CHEQUE").SetValue(registrations::DataDe(EditData));
    cheques_.FieldByName("VALOR").SetValue(registrations::DecimalDe(EditValor, false));
    // FLAG has no editor: each cheque saved here starts with "N".
    cheques_.FieldByName("FLAG").SetAsString("N");
    cheques_.Post();
  } catch (const std::exception& e) {
    // A failure in any assignment or in Post ends here without `accept()`, so the dialog stays
    // open with the typed values for another attempt.
    MostrarErro("Erro ao gravar: ", e);
    return false;
  }
  accept();
  return true;
}

void TFormChequeCad::reject() {
  // In Browse state there is no pending row to discard, so Cancel is skipped.
  if (cheques_.State() != db::TDataSetState::Browse) cheques_.Cancel();
  TFormPadrao::reject();
}

}  // namespace cashier
