#pragma once
// The platform's one-line prompt: a caption, a label and a text the user
// may change. Shown through the modal seam, so tests answer it.

#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace ui {

// False when cancelled (the text is then left as it was).
bool InputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent = nullptr);

// The same as a value: the text typed, nullopt when it was closed without OK.
std::optional<std::string> PerguntarTexto(QWidget* pai, const QString& titulo, const QString& rotulo,
                                          const QString& padrao = {});

}  // namespace ui
