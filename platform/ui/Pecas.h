#pragma once
// The named controls the screens build their forms with.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace ui {

// A button named `nome` that is never the dialog's default: Enter stays with
// the editor that has the focus.
QPushButton* NovoBotao(QWidget* pai, const QString& texto, const char* nome);
// A label; `nome` may be null for a plain caption.
QLabel* NovoRotulo(QWidget* pai, const QString& texto, const char* nome = nullptr);

}  // namespace ui
