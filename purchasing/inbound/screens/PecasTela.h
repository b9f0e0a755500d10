#pragma once
// Named controls the purchase import screens build their forms with.

#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/Pecas.h"

namespace purchasing {

// A button added to `layout`.
inline QPushButton* Botao(QWidget* pai, const char* nome, const char* texto, QLayout* layout) {
  auto* b = new QPushButton(QString::fromUtf8(texto), pai);
  b->setObjectName(QString::fromLatin1(nome));
  layout->addWidget(b);
  return b;
}

// A line editor added to `form` under its label.
inline QLineEdit* Campo(QWidget* pai, const char* nome, QFormLayout* form, const char* rotulo) {
  QLineEdit* e = ui::NovoEditor(pai, nome);
  form->addRow(QString::fromUtf8(rotulo), e);
  return e;
}

}  // namespace purchasing
