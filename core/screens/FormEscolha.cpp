/*
 * Asks for a date, a shift and the attendants, with the date and shift proposed afresh at each
 * showing. showEvent runs FormShow before the dialog appears, and FormShow takes its proposals
 * from DataProposta, Agora and TurnoDaHora. The fields are not checked here: the caller reads the
 * widgets after exec ends in accept (Gravar) or reject (Fechar and the X).
 */
#include "core/screens/FormEscolha.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/screens/base/MolduraTela.h"
#include "platform/ui/EditorData.h"

namespace core {

TFormEscolha* FormEscolha = nullptr;

TFormEscolha::TFormEscolha(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Informar o turno"));
  const TMoldura moldura = MontarMoldura(*this, "FormEscolha", {380, 220}, [this] { reject(); });
  LabelTitulo = moldura.Titulo;
  btnFechar = moldura.Fechar;

  auto* campos = new QFormLayout();
  campos->setContentsMargins(16, 12, 16, 8);
  Data = new ui::TDateEdit(this);
  Data->setObjectName("Data");
  Data->setCalendarPopup(true);
  Data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  cbxTurno = new QComboBox(this);
  cbxTurno->setObjectName("cbxTurno");
  // Editable, so the user can type a shift that is not in the list.
  cbxTurno->setEditable(true);
  cbxTurno->addItems({QStringLiteral("MANHÃ"), QStringLiteral("TARDE"), QStringLiteral("NOITE"),
                      QStringLiteral("OUTROS")});
  EditFrentistas = new QLineEdit(this);
  EditFrentistas->setObjectName("EditFrentistas");
  campos->addRow(QStringLiteral("Data"), Data);
  campos->addRow(QStringLiteral("Turno"), cbxTurno);
  campos->addRow(QStringLiteral("Frentista(s)"), EditFrentistas);
  moldura.Layout->addLayout(campos);

  auto* botoes = new QHBoxLayout();
  botoes->setContentsMargins(16, 0, 16, 12);
  botoes->addStretch();
  btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
  btnGravar->setObjectName("btnGravar");
  btnSair = new QPushButton(QStringLiteral("Fechar"), this);
  btnSair->setObjectName("btnSair");
  for (QPushButton* b : {btnGravar, btnSair}) {
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  moldura.Layout->addLayout(botoes);

  connect(btnGravar, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

// Each limit belongs to the later shift: 11:59 gives "MANHÃ", 12:00 "TARDE" and 18:00 "NOITE". The
// hours after midnight count as morning, so 00:30 gives "MANHÃ". "OUTROS" is never proposed.
QString TFormEscolha::TurnoDaHora(const QTime& hora) {
  if (hora < QTime(12, 0)) return QStringLiteral("MANHÃ");
  if (hora < QTime(18, 0)) return QStringLiteral("TARDE");
  return QStringLiteral("NOITE");
}

void TFormEscolha::FormShow() {
  LabelTitulo->setText(windowTitle());
  // The clock is read once, so that today's date and the shift come from the same instant even
  // around midnight.
  const QDateTime agora = Agora();
  Data->setDate(DataProposta.isValid() ? DataProposta : agora.date());
  cbxTurno->setCurrentText(TurnoDaHora(agora.time()));
}

void TFormEscolha::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

}  // namespace core
