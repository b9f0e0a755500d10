#pragma once
// The mask the cashier's screens and printouts write amounts with.

#include <string>

#include "platform/rtl/Format.h"

namespace cashier {

inline constexpr const char* kMascara = "###,###,##0.00";

inline std::string R(double v) { return rtl::FormatFloat(kMascara, v); }

}  // namespace cashier
