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

// Money and quantities to the nearest ten-thousandth, money to the nearest
// hundredth; ties to even.
inline rtl::Currency Cur4(double v) { return rtl::Currency::FromDouble(rtl::RoundABNT(v, 4)); }
inline rtl::Currency Cur2(double v) { return rtl::Currency::FromDouble(rtl::RoundABNT(v, 2)); }

// A column's text; empty when null or when the row has no such column.
inline std::string Texto(const db::TDataSet& ds, const char* coluna) {
  const db::TField* f = ds.FindField(coluna);
  return f == nullptr || f->IsNull() ? std::string() : f->AsString();
}

class TLinha {
public:
  explicit TLinha(const db::TDataSet& ds) : ds_(ds) {}
  bool Nulo(std::string_view c) const { return ds_.FieldByName(c).IsNull(); }
  std::string T(std::string_view c) const { return Nulo(c) ? std::string() : ds_.FieldByName(c).AsString(); }
  std::string Aparado(std::string_view c) const { return rtl::Trim(T(c)); }
  double D(std::string_view c) const { return Nulo(c) ? 0.0 : ds_.FieldByName(c).AsFloat(); }
  int I(std::string_view c) const { return static_cast<int>(rtl::StrToIntDef(Aparado(c), 0)); }
  rtl::Currency C(std::string_view c) const { return Cur4(D(c)); }
  rtl::Currency C2(std::string_view c) const { return Cur2(D(c)); }
  rtl::TDateTime DT(std::string_view c) const { return Nulo(c) ? rtl::TDateTime() : ds_.FieldByName(c).AsDateTime(); }

private:
  const db::TDataSet& ds_;
};

// The same reads of a single column.
inline std::string TextoAparado(const db::TDataSet& ds, std::string_view coluna) { return TLinha(ds).Aparado(coluna); }
inline double NumeroDaColuna(const db::TDataSet& ds, std::string_view coluna) { return TLinha(ds).D(coluna); }

}  // namespace invoicing
