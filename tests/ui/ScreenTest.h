#pragma once
// Helpers for display-free screen tests: the application object, a recorder
// that answers the message box (tests/MessageRecorder.h), and a handler that
// fills modal dialogs.

#include <QApplication>
#include <QDialog>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/Seams.h"

class QAbstractItemView;
class QFileDialog;
class QLineEdit;
class QModelIndex;
#include "tests/MessageRecorder.h"

namespace testing_ui {

// The one application object of the test process, the program's own (offscreen
// when no platform is set), in Portuguese as the program is
// (ui::UsarPortuguesDoBrasil): an exception that reaches the event loop is
// shown through the message seam, as the program shows it.
QApplication& App();

// Types `texto` into a date editor (calendar or masked) as a user does: a
// click at the end of its text, the keys, then the focus leaves it.
void DigitarData(QWidget* editor, const QString& texto);

// A failure for each of `pecas` (widgets of `tela`, laid out) that comes
// nearer than `margem` pixels to the left, right or bottom edge of the
// screen's frame; the title bar alone runs edge to edge.
void EsperaDentroDaMoldura(QWidget& tela, std::initializer_list<QWidget*> pecas, int margem = 8);

// The text a line box shows, read from the box itself: the characters
// between its left and right edges. A box narrower than its text shows part
// of it (a right-aligned "15.740,0000" shows "5.740,0000").
QString TextoVisivel(QLineEdit& caixa);
// The text a cell of a grid shows: its text, shortened ("9.999.9…") as the
// grid draws it when the column, or the part of it inside the grid, is narrower.
QString TextoVisivel(const QAbstractItemView& grade, const QModelIndex& celula);

// Shows a file dialog (not modally) on `pasta` and waits until its list holds
// the folder's entries with their icons and types, as a user sees it; false
// when the folder was not listed within seconds.
bool MostrarPasta(QFileDialog& dialogo, const QString& pasta);

// Answers modal dialogs by their class. A dialog no answer was registered for
// fails the test and is answered as rejected, so a test never waits for a person.
class ModalAnswerer {
public:
  ModalAnswerer();

  template <class Dialog>
  void On(std::function<int(Dialog&)> answer) {
    answers_.push_back([answer](QDialog& d) -> std::optional<int> {
      if (auto* typed = qobject_cast<Dialog*>(&d)) return answer(*typed);
      return std::nullopt;
    });
  }

  int Count() const { return count_; }

private:
  std::vector<std::function<std::optional<int>(QDialog&)>> answers_;
  int count_ = 0;
  ui::ScopedModalHandler scope_;
};

}  // namespace testing_ui
