#pragma once
// The editor of a secret (a password, a token, a client secret): always
// masked, and never given the stored value. While a value is stored it shows
// a row of mask characters; the first edit replaces them with what is typed,
// and emptying it clears the value.
//
//   editor->Mostrar(!campo.AsString().empty());
//   if (editor->Alterado()) gravar(editor->Valor());  // "" clears

#include <QLineEdit>
#include <string>

namespace core {

class TEditorSegredo : public QLineEdit {
  Q_OBJECT
public:
  explicit TEditorSegredo(QWidget* parent = nullptr);

  // Shows whether a value is stored (the mask) or none (empty); forgets
  // what was typed.
  void Mostrar(bool guardado);
  // Something was typed or deleted since the last Mostrar.
  bool Alterado() const { return alterado_; }
  // What was typed (meaningful only when Alterado).
  std::string Valor() const;
  // A value is stored and untouched.
  bool Guardado() const { return mascara_; }

private:
  void Editado(const QString& texto);

  bool mascara_ = false;
  bool alterado_ = false;
};

}  // namespace core
