#pragma once
// The input boxes of the order screens answered from a script of texts.

#include <QInputDialog>
#include <deque>
#include <string>

#include "tests/ui/ScreenTest.h"

// Each input box takes the next scripted text and OK; once the script runs
// out a box is answered with `semTexto` (its proposed value on OK).
inline void ResponderEntradas(testing_ui::ModalAnswerer& respostas, std::deque<std::string>& textos,
                              int semTexto = QDialog::Rejected) {
  respostas.On<QInputDialog>([&textos, semTexto](QInputDialog& dialogo) {
    if (textos.empty()) return semTexto;
    dialogo.setTextValue(QString::fromStdString(textos.front()));
    textos.pop_front();
    return static_cast<int>(QDialog::Accepted);
  });
}
