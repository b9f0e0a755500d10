/*
 * Builds a small window that tells whether start-up finished and, when known, for which company.
 * Everything is read from the main data module once, in the constructor, so later changes there do
 * not reach the labels.
 */
#include "app/StartupWindow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/dm.h"

StartupWindow::StartupWindow(const core::Tdm& dm, QWidget* parent) : QMainWindow(parent) {
  setObjectName("StartupWindow");
  setWindowTitle(QStringLiteral("Trumo ADM"));
  resize(720, 420);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* status = new QLabel(central);
  status->setObjectName("LabelStatus");
  status->setAlignment(Qt::AlignCenter);
  QFont font = status->font();
  font.setPixelSize(22);
  font.setBold(true);
  status->setFont(font);
  status->setText(dm.InicializacaoConcluida ? QStringLiteral("Inicialização concluída.")
                                            : QStringLiteral("Inicialização interrompida."));
  layout->addWidget(status);

  QString empresa;
  // The name stays empty if the dataset is closed, has no row or lacks the field; the open test
  // comes first so that a closed dataset is not asked for rows.
  if (dm.Contribuinte.Active() && !dm.Contribuinte.IsEmpty())
    if (const db::TField* nome = dm.Contribuinte.FindField("NOMEFANTASIA"))
      empresa = QString::fromStdString(nome->AsString());
  auto* detalhe = new QLabel(central);
  detalhe->setObjectName("LabelEmpresa");
  detalhe->setAlignment(Qt::AlignCenter);
  // The label is added even without a name, only blank.
  detalhe->setText(empresa.isEmpty() ? QString()
                                     : QStringLiteral("Empresa: %1").arg(empresa));
  layout->addWidget(detalhe);
  setCentralWidget(central);
}
