#pragma once
// The one place a report font becomes a Qt font, for the measurer and the
// renderer alike.

#include <QFont>

#include "platform/report/Font.h"

namespace report::detail {

inline constexpr double kLayoutDpi = 1200;  // the PDF writer's resolution
inline constexpr double kMmPerInch = 25.4;

QFont ToQFont(const TFont& font);

}  // namespace report::detail
