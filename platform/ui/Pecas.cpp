#include "platform/ui/Pecas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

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

QLineEdit* NovoEditor(QWidget* pai, const char* nome) {
  auto* editor = new QLineEdit(pai);
  editor->setObjectName(QString::fromUtf8(nome));
  return editor;
}

QToolButton* NovoBotaoPesquisa(QWidget* pai, const char* nome) {
  auto* botao = new QToolButton(pai);
  botao->setObjectName(QString::fromUtf8(nome));
  botao->setText(QStringLiteral("..."));
  botao->setToolTip(QStringLiteral("Efetuar Pesquisa"));
  return botao;
}

}  // namespace ui
