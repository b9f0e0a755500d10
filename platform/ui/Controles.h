#pragma once
// Shaping and locking the controls of a screen: the digit-only key rule of
// the edits, upper-case typing, rounded corners, and the lock of a tagged
// group of edits.

class QChar;
class QColor;
class QLineEdit;
class QObject;
class QWidget;

namespace ui {

// Key-press rule of the digit-only edits: digits and backspace pass, any
// other key becomes no key (a null character).
void ApenasNumeros(QObject* Sender, QChar& Key);
// Makes an edit box apply that rule to every key typed into it.
void ApenasNumeros(QWidget* edit);

// What is typed into the edit comes out in upper case, the cursor where it was.
void DigitarMaiusculas(QLineEdit* edit);

// Rounded corners (20 x 20 ellipses); an edit box also gets its text 5
// pixels inside its frame.
void ArredondaComponentes(QWidget* Control);

// Locks (value true) or unlocks the edit controls of the form that carry
// the tag (ui::TagOf), and paints them with `cor`.
void Controle(bool value, QWidget* Formulario, int Tag, const QColor& cor);

}  // namespace ui
