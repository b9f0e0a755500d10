#pragma once
// The frame that the borderless screens draw themselves: a dialog without the
// system's border, a title bar with the caption and an "X" at its right end,
// and the screen's layout below it, flush with the one-pixel edge.

#include <functional>

class QDialog;
class QLabel;
class QSize;
class QToolButton;
class QVBoxLayout;

namespace core {

struct TMoldura {
  QVBoxLayout* Layout;  // the screen's layout; the title bar is its first item
  QLabel* Titulo;       // the title bar's caption
  QToolButton* Fechar;  // the "X"
};

// Names `tela`, sizes it and frames it as above; its "X", named `nomeFechar`,
// runs `fechar` (each screen closes its own way).
TMoldura MontarMoldura(QDialog& tela, const char* nome, const QSize& tamanho, std::function<void()> fechar,
                       const char* nomeFechar = "btnFechar");

// The screen's body under the title bar, taking the height left: it keeps
// the margin the screens keep between the frame and their fields, and the
// usual spacing between them.
QVBoxLayout* CorpoDaMoldura(const TMoldura& moldura);

}  // namespace core
