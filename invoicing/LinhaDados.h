#pragma once
// Read access to the current row of a dataset for the note builders: nulls
// read as empty or zero.

#include <string>
#include <string_view>

#include "platform/db/DataSet.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

namespace invoicing {

class TLinha {
public:
  explicit TLinha(const db::TDataSet& ds) : ds_(ds) {}
  bool Nulo(std::string_view c) const { return ds_.FieldByName(c).IsNull(); }
  std::string T(std::string_view c) const { return Nulo(c) ? std::string() : ds_.FieldByName(c).AsString(); }
  std::string Aparado(std::string_view c) const { return rtl::Trim(T(c)); }
  double D(std::string_view c) const { return Nulo(c) ? 0.0 : ds_.FieldByName(c).AsFloat(); }
  int I(std::string_view c) const { return static_cast<int>(rtl::StrToIntDef(Aparado(c), 0)); }
  // Money and quantities: to the nearest ten-thousandth, ties to even.
  rtl::Currency C(std::string_view c) const { return rtl::Currency::FromDouble(rtl::RoundABNT(D(c), 4)); }
  // To the nearest hundredth, ties to even.
  rtl::Currency C2(std::string_view c) const { return rtl::Currency::FromDouble(rtl::RoundABNT(D(c), 2)); }
  rtl::TDateTime DT(std::string_view c) const { return Nulo(c) ? rtl::TDateTime() : ds_.FieldByName(c).AsDateTime(); }

private:
  const db::TDataSet& ds_;
};

}  // namespace invoicing
