#include "core/screens/EditorSegredo.h"

namespace core {

namespace {

// A character nobody types: whatever is left of the mask after an edit is
// what was typed.
constexpr char16_t kMascara = 0x2063;
constexpr int kTamanhoMascara = 8;

}  // namespace

TEditorSegredo::TEditorSegredo(QWidget* parent) : QLineEdit(parent) {
  setEchoMode(QLineEdit::Password);
  connect(this, &QLineEdit::textEdited, this, &TEditorSegredo::Editado);
}

void TEditorSegredo::Mostrar(bool guardado) {
  mascara_ = guardado;
  alterado_ = false;
  setText(guardado ? QString(kTamanhoMascara, QChar(kMascara)) : QString());
  setModified(false);
}

void TEditorSegredo::Editado(const QString& texto) {
  alterado_ = true;
  if (!mascara_) return;
  mascara_ = false;
  QString digitado = texto;
  digitado.remove(QChar(kMascara));
  if (digitado != texto) setText(digitado);
}

std::string TEditorSegredo::Valor() const {
  if (mascara_) return {};
  return text().toStdString();
}

}  // namespace core
