#pragma once
// Numbers as the fuel screens and reports write them, and the numeric fields
// they read.

#include <string>

#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"

namespace fuel {

// The fuel book's quantities: litres with four decimals.
inline constexpr const char* kQtd = "###,###,####0.0000";

// Money, two decimals, and litres, three, with thousands groups.
inline std::string R(double v) { return rtl::FormatFloat("###,###,##0.00", v); }
inline std::string L(double v) { return rtl::FormatFloat("###,###,###0.000", v); }
// Litres with three decimals and money with two, a negative with its sign.
inline std::string L3(double v) { return rtl::FormatFloat("#,0.000;-#,0.000", v); }
inline std::string V2(double v) { return rtl::FormatFloat("#,0.00;-#,0.00", v); }

// A numeric field of the current row.
inline double F(const db::TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsFloat(); }

}  // namespace fuel
