/*
 * Asks for a date, a shift and a line of attendants, and hands them back as plain values. The
 * constructor only lays out and connects the controls, FormShow fills in the date and the shift
 * from the clock, and the getters read the controls directly, so they return whatever stands there
 * when they are called.
 */
#include "core/FormEscolha.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/MolduraTela.h"

namespace core {

std::string TurnoDoHorario(rtl::TDateTime momento) {
  // The time is a fraction of a day: 0.75 times 24 gives 18.0, which is no longer below 18 and
  // yields NOITE. The hours after midnight count as MANHÃ.
  const double hora = momento.TimeOnly().Value() * 24.0;
  if (hora < 12.0) return "MANHÃ";
  if (hora < 18.0) return "TARDE";
  return "NOITE";
}

TFormEscolha::TFormEscolha(Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const TMoldura moldura = MontarMoldura(*this, "FormEscolha", {380, 220}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Informar o turno"));
  LabelTitulo = moldura.Titulo;
  auto* campos = new QFormLayout();
  Data = new QDateEdit(this);
  Data->setObjectName("Data");
  Data->setCalendarPopup(true);
  Data->setDisplayFormat("dd/MM/yyyy");
  cbxTurno = new QComboBox(this);
  cbxTurno->setObjectName("cbxTurno");
  // The first three texts must equal those of TurnoDoHorario, because FormShow selects by text.
  // OUTROS is never preselected by the clock.
  for (const char* turno : {"MANHÃ", "TARDE", "NOITE", "OUTROS"}) cbxTurno->addItem(QString::fromUtf8(turno));
  EditFrentistas = new QLineEdit(this);
  EditFrentistas->setObjectName("EditFrentistas");
  EditFrentistas->setMaxLength(200);
  campos->addRow(QStringLiteral("Data"), Data);
  campos->addRow(QStringLiteral("Turno"), cbxTurno);
  campos->addRow(QStringLiteral("Frentistas"), EditFrentistas);
  moldura.Layout->addLayout(campos);
  auto* botoes = new QHBoxLayout();
  btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
  btnGravar->setObjectName("btnGravar");
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  btnFechar->setObjectName("btnFecharTurno");
  botoes->addStretch();
  botoes->addWidget(btnGravar);
  botoes->addWidget(btnFechar);
  moldura.Layout->addLayout(botoes);
  connect(btnGravar, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormEscolha::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // One reading serves both the date and the shift, so they cannot disagree when midnight passes
  // in between.
  const rtl::TDateTime agora = rtl::TDateTime::Now();
  Data->setDate(QDate(agora.Year(), agora.Month(), agora.Day()));
  cbxTurno->setCurrentText(QString::fromStdString(TurnoDoHorario(agora)));
}

rtl::TDateTime TFormEscolha::DataEscolhida() const {
  const QDate d = Data->date();
  return rtl::TDateTime::EncodeDate(d.year(), d.month(), d.day());
}

std::string TFormEscolha::Turno() const { return cbxTurno->currentText().toStdString(); }

std::string TFormEscolha::Frentistas() const { return EditFrentistas->text().toStdString(); }

}  // namespace core
