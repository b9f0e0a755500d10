#pragma once
// Money amounts written as numbers in the tests: Money(12.34).

#include "platform/rtl/Currency.h"

namespace testing_support {

inline rtl::Currency Money(double value) { return rtl::Currency::FromDouble(value); }

}  // namespace testing_support
