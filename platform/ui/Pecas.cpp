#include "platform/ui/Pecas.h"

#include <QLabel>
#include <QPushButton>

namespace ui {

QPushButton* NovoBotao(QWidget* pai, const QString& texto, const char* nome) {
  auto* botao = new QPushButton(texto, pai);
  botao->setObjectName(QString::fromUtf8(nome));
  botao->setAutoDefault(false);
  return botao;
}

QLabel* NovoRotulo(QWidget* pai, const QString& texto, const char* nome) {
  auto* rotulo = new QLabel(texto, pai);
  if (nome) rotulo->setObjectName(QString::fromUtf8(nome));
  return rotulo;
}

}  // namespace ui
