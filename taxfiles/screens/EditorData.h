#pragma once
// The tax-file screens' date fields: a calendar under each, dd/mm/yyyy,
// taking a date as it is typed.

#include <QDateEdit>

#include "platform/rtl/DateTime.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"

namespace taxfiles::screens {

inline QDateEdit* EditorData(QWidget* pai, const char* nome) {
  auto* d = new ui::TDateEdit(pai);
  d->setObjectName(QString::fromUtf8(nome));
  d->setCalendarPopup(true);
  d->setDisplayFormat("dd/MM/yyyy");
  return d;
}

// The editor's date as last typed: text not yet taken (no Enter, no focus
// change) is taken first.
inline rtl::TDateTime DataDigitada(QDateEdit* editor) {
  editor->interpretText();
  return ui::DataDe(editor->date());
}

}  // namespace taxfiles::screens
