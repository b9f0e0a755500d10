/*
 * Builds a small always-on-top dialog with one changing line of text, shown without a modal loop
 * so that the caller keeps running.
 */
#include "invoicing/screens/FrmStatus.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace invoicing {

TfrmStatus::TfrmStatus(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("frmStatus");
  setWindowTitle(QStringLiteral("Aguardando Retorno"));
  auto* layout = new QVBoxLayout(this);
  auto* titulo = new QLabel(QStringLiteral("Aguardando Retorno"), this);
  titulo->setObjectName("Label1");
  lblStatus = new QLabel(this);
  lblStatus->setObjectName("lblStatus");
  layout->addWidget(titulo);
  layout->addWidget(lblStatus);
  setMinimumWidth(360);
}

void TfrmStatus::Mostrar(const std::string& texto) {
  lblStatus->setText(QString::fromStdString(texto));
  show();
  raise();
}

void TfrmStatus::Esconder() { hide(); }

// Lets the window repaint while its caller holds the thread; queued clicks and timers are
// delivered too, so other slots may run inside this call.
void TfrmStatus::ProcessarMensagens() { QApplication::processEvents(); }

}  // namespace invoicing
