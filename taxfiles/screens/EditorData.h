#pragma once
// The tax-file screens' date fields: a calendar under each, dd/mm/yyyy.

#include <QDateEdit>

namespace taxfiles::screens {

inline QDateEdit* EditorData(QWidget* pai, const char* nome) {
  auto* d = new QDateEdit(pai);
  d->setObjectName(QString::fromUtf8(nome));
  d->setCalendarPopup(true);
  d->setDisplayFormat("dd/MM/yyyy");
  return d;
}

}  // namespace taxfiles::screens
