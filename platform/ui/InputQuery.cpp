/*
 * Runs a one-line text prompt through ShowModal. PerguntarTexto wraps InputQuery, turning its bool
 * and in-out text into an optional.
 */
#include "platform/ui/InputQuery.h"

#include <QInputDialog>

#include "platform/ui/Seams.h"

namespace ui {

bool InputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent) {
  QInputDialog dialog(parent);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(value);
  if (ShowModal(dialog) != QDialog::Accepted) return false;
  value = dialog.textValue();
  return true;
}

std::optional<std::string> PerguntarTexto(QWidget* pai, const QString& titulo, const QString& rotulo,
                                          const QString& padrao) {
  QString texto = padrao;
  if (!InputQuery(titulo, rotulo, texto, pai)) return std::nullopt;
  // An empty text confirmed with OK comes back as an empty string, which callers can tell from
  // nullopt.
  return texto.toStdString();
}

}  // namespace ui
