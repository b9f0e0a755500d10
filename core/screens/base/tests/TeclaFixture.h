#pragma once
// Keys typed into a screen under test the way a user types them.

#include <QTest>
#include <QWidget>

namespace testing_core {

// Where the screen's focus is, or on the screen itself when nothing has it,
// so that the screen's own key handling sees the key as it would in use.
inline void Tecla(QWidget& tela, Qt::Key tecla) {
  QWidget* destino = tela.focusWidget() ? tela.focusWidget() : &tela;
  QTest::keyClick(destino, tecla);
}

}  // namespace testing_core
