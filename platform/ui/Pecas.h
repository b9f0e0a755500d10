#pragma once
// The named controls the screens build their forms with.

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace ui {

// A button named `nome` that is never the dialog's default: Enter stays with
// the editor that has the focus.
QPushButton* NovoBotao(QWidget* pai, const QString& texto, const char* nome);
// A label; `nome` may be null for a plain caption.
QLabel* NovoRotulo(QWidget* pai, const QString& texto, const char* nome = nullptr);
// A line editor named `nome`.
QLineEdit* NovoEditor(QWidget* pai, const char* nome);
// The small search button beside a code ("...", "Efetuar Pesquisa").
QToolButton* NovoBotaoPesquisa(QWidget* pai, const char* nome);
// A search button worded `texto`, with the same hint, made as NovoBotao.
QPushButton* NovoBotaoPesquisa(QWidget* pai, const QString& texto, const char* nome);

}  // namespace ui
