/*
 * Builds the hand-drawn frame of a dialog and hands back the pieces a screen fills in.
 * MontarMoldura comes first, and CorpoDaMoldura then adds the body to the layout it returned.
 */
#include "core/screens/base/MolduraTela.h"

#include <QDialog>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/TitleBar.h"

namespace core {

TMoldura MontarMoldura(QDialog& tela, const char* nome, const QSize& tamanho, std::function<void()> fechar,
                       const char* nomeFechar) {
  tela.setObjectName(QString::fromUtf8(nome));
  tela.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  tela.resize(tamanho);

  auto* layout = new QVBoxLayout(&tela);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  auto* titulo = new ui::TitleBar(&tela);
  QLabel* legenda = titulo->findChild<QLabel*>("LabelCaption");
  QToolButton* botaoFechar = titulo->AddButton(QStringLiteral("X"), QString::fromUtf8(nomeFechar));
  // With the dialog as context, the connection ends when the dialog is destroyed.
  QObject::connect(botaoFechar, &QToolButton::clicked, &tela, std::move(fechar));
  layout->addWidget(titulo);
  return {layout, legenda, botaoFechar};
}

QVBoxLayout* CorpoDaMoldura(const TMoldura& moldura) {
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 8, 10, 10);
  corpo->setSpacing(6);
  // The stretch of 1 gives the body the spare height, leaving the title bar at its own.
  moldura.Layout->addLayout(corpo, 1);
  return corpo;
}

}  // namespace core
