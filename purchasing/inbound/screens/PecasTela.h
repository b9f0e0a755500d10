#pragma once
// Named controls the purchase import screens build their forms with.

#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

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
  auto* e = new QLineEdit(pai);
  e->setObjectName(QString::fromLatin1(nome));
  form->addRow(QString::fromUtf8(rotulo), e);
  return e;
}

}  // namespace purchasing
