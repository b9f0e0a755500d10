#pragma once
// The platform's one-line prompt: a caption, a label and a text the user
// may change. Shown through the modal seam, so tests answer it.

#include <QString>

class QWidget;

namespace ui {

// False when cancelled (the text is then left as it was).
bool InputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent = nullptr);

}  // namespace ui
