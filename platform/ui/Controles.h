#pragma once
// Shaping and locking the controls of a screen: the digit-only key rule of
// the edits, upper-case typing, rounded corners, and the lock of a tagged
// group of edits.

class QChar;
class QComboBox;
class QColor;
class QLineEdit;
class QObject;
class QString;
class QWidget;

namespace ui {

// Key-press rule of the digit-only edits: digits and backspace pass, any
// other key becomes no key (a null character).
void ApenasNumeros(QObject* Sender, QChar& Key);
// Makes an edit box apply that rule to every key typed into it.
void ApenasNumeros(QWidget* edit);

// What is typed into the edit comes out in upper case, the cursor where it was.
void DigitarMaiusculas(QLineEdit* edit);

// A box that shows a value the user does not type (a generated code, a
// balance): read-only, painted in the application's face colour, and out of the Tab
// order; a click still selects its text to copy it.
void SomenteLeitura(QLineEdit* edit);

// Makes a list box at least as wide as its widest item, up to `maximo`
// pixels: a short list ("Posto de Combustível") shows its choice whole, a
// list of long descriptions stays within the screen and its open list shows
// them whole. Call it after the items are added.
void LarguraDosItens(QComboBox* lista, int maximo = 480);

// Makes a line box at least as wide as it must be to show `maior` whole
// (a figure at its largest): a narrower box shows only part of its text.
void LarguraDoTexto(QLineEdit* caixa, const QString& maior);

// Rounded corners (20 x 20 ellipses); an edit box also gets its text 5
// pixels inside its frame.
void ArredondaComponentes(QWidget* Control);

// Locks (value true) or unlocks the edit controls of the form that carry
// the tag (ui::TagOf), and paints them with `cor`.
void Controle(bool value, QWidget* Formulario, int Tag, const QColor& cor);

}  // namespace ui
