#pragma once
// Dates between the date editors and the data layer.

#include <QDate>

#include "platform/rtl/DateTime.h"

namespace ui {

inline rtl::TDateTime DataDe(const QDate& data) {
  return rtl::TDateTime::EncodeDate(data.year(), data.month(), data.day());
}

inline QDate QDataDe(rtl::TDateTime data) { return QDate(data.Year(), data.Month(), data.Day()); }

}  // namespace ui
