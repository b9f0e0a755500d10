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

}  // namespace ui
