#pragma once
// Dates between the date editors and the data layer.

#include <QDate>

#include "platform/rtl/DateTime.h"

namespace ui {

// A date editor's day. An editor without a valid date is refused: this
// raises std::invalid_argument ("Data inválida"), which the program shows
// while the screen keeps what was typed; it never becomes the empty date.
inline rtl::TDateTime DataDe(const QDate& data) {
  return rtl::TDateTime::EncodeDate(data.year(), data.month(), data.day());
}

inline QDate QDataDe(rtl::TDateTime data) { return QDate(data.Year(), data.Month(), data.Day()); }

}  // namespace ui
