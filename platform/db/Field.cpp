/*
 * Reads and writes one column of a dataset's current record. The scalar getters first look for the
 * fetched row's cell and convert it in place; without one they convert the variant the dataset
 * returns. Writes run the other way: each typed setter wraps its argument in a variant, SetValue
 * has Coerce turn it into the field's type, and the dataset stores the result. The current value
 * stays with the dataset; the field adds only the mutable buffers that reads may fill.
 */
#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/detail/Getters.h"
#include "platform/db/detail/Rows.h"
#include "platform/db/detail/Values.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace db {

// The dataset is held by plain pointer, so it has to outlive the field.
TField::TField(TDataSet& dataSet, std::string name, TFieldType type, int size, TFieldKind kind)
    : dataSet_(&dataSet), name_(std::move(name)), type_(type), size_(size), kind_(kind) {}

// The getters read a fetched row's cell in place when it holds what they
// give (or null); any other value goes through the variant, as before.
// Inlined in each getter: it runs for every value read.
[[gnu::always_inline]] inline const detail::Cell* TField::Cell(const TField& field) {
  const detail::Cell* cells = field.dataSet_->CurrentCells(field);
  return cells ? cells + field.index_ : nullptr;
}

rtl::Variant TField::Value() const {
  if (const detail::Cell* cell = Cell(*this)) return detail::ToVariant(*cell);
  return dataSet_->CurrentValue(*this);
}

bool TField::IsNull() const {
  if (const detail::Cell* cell = Cell(*this)) return cell->IsNull();
  return dataSet_->CurrentValue(*this).IsNull();
}

rtl::Variant TField::OldValue() const { return dataSet_->CurrentOldValue(*this); }

// The reference may lead into text_, which is why that buffer is mutable and belongs to the field:
// a local string would be gone on return.
const std::string& TField::AsString() const {
  if (const detail::Cell* cell = Cell(*this)) return detail::TextOf(*cell, type_, text_);
  return detail::TextOf(dataSet_->CurrentValue(*this), type_, text_);
}

std::int64_t TField::AsInteger() const {
  if (const detail::Cell* cell = Cell(*this)) return detail::IntegerOf(*cell, name_);
  return detail::IntegerOf(dataSet_->CurrentValue(*this), name_);
}

double TField::AsFloat() const {
  if (const detail::Cell* cell = Cell(*this)) return detail::FloatOf(*cell, name_);
  return detail::FloatOf(dataSet_->CurrentValue(*this), name_);
}

rtl::Currency TField::AsCurrency() const {
  if (const detail::Cell* cell = Cell(*this)) return detail::CurrencyOf(*cell, name_);
  return detail::CurrencyOf(dataSet_->CurrentValue(*this), name_);
}

rtl::TDateTime TField::AsDateTime() const {
  if (const detail::Cell* cell = Cell(*this)) return detail::DateTimeOf(*cell, name_);
  return detail::DateTimeOf(dataSet_->CurrentValue(*this), name_);
}

bool TField::AsBoolean() const {
  if (const detail::Cell* cell = Cell(*this)) return detail::BooleanOf(*cell, name_);
  return detail::BooleanOf(dataSet_->CurrentValue(*this), name_);
}

// BlobOf works on a variant, so this getter takes no shortcut through the cell.
rtl::Blob TField::AsBlob() const { return detail::BlobOf(dataSet_->CurrentValue(*this), type_); }

std::string TField::DisplayText() const {
  const rtl::Variant& v = dataSet_->CurrentValue(*this);
  // Null leaves before the formatting because the numeric getters read it as 0: with the mask
  // "0.00" a null Currency field shows an empty text, not "0.00".
  if (v.IsNull() || DisplayFormat.empty()) return AsString();
  switch (type_) {
    case TFieldType::Integer:
    case TFieldType::Float: return rtl::FormatFloat(DisplayFormat, AsFloat());
    case TFieldType::Currency: return rtl::FormatCurr(DisplayFormat, AsCurrency());
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: return rtl::FormatDateTime(DisplayFormat, AsDateTime());
    default: return AsString();
  }
}

rtl::Variant TField::Coerce(const rtl::Variant& value) const {
  if (value.IsNull()) return value;
  // Null unless the value holds a string. The branches below use it to try the text parsers first
  // and fall back on the variant's own conversion when a parser yields nothing.
  const std::string* text = value.Get<std::string>();
  bool textual = type_ == TFieldType::String || type_ == TFieldType::Memo;
  // An empty text clears a field of any other type, as an emptied editor does.
  if (text && !textual && type_ != TFieldType::Blob && rtl::Trim(*text).empty()) return {};
  return detail::Converting(name_, value, [&](const rtl::Variant& v) -> rtl::Variant {
    switch (type_) {
      case TFieldType::Integer:
        if (text)
          if (auto i = detail::ParseInteger(*text)) return static_cast<long long>(*i);
        return static_cast<long long>(v.AsInteger());
      case TFieldType::Float:
        return v.AsFloat();
      case TFieldType::Currency:
        return v.AsCurrency();
      case TFieldType::String:
      case TFieldType::Memo: {
        std::string s;
        // The order matters: text is taken as it is, a blob gives its bytes, and a date-time whose
        // time is zero is written as a date alone. A date-time at 00:01 fails that test and gets
        // the variant's full text.
        if (text) s = *text;
        else if (const rtl::Blob* b = v.Get<rtl::Blob>()) s.assign(b->begin(), b->end());
        else if (const rtl::TDateTime* dt = v.Get<rtl::TDateTime>(); dt && dt->TimeOnly().IsZero())
          s = rtl::DateToStr(*dt);
        else s = v.AsString();
        // The limit counts characters, not bytes, and cuts without raising. With size 3, "ação" (4
        // characters, 6 bytes in UTF-8) is stored as "açã" (5 bytes); size 0 skips the cut.
        if (type_ == TFieldType::String && size_ > 0 && rtl::Utf8Length(s) > static_cast<std::size_t>(size_))
          s = rtl::Utf8Left(s, size_);
        return s;
      }
      case TFieldType::Date:
      case TFieldType::Time:
      case TFieldType::DateTime: {
        rtl::TDateTime dt;
        // The ISO forms are tried before the variant's conversion, date-time first and then a bare
        // time.
        if (text && detail::ParseIsoDateTime(*text)) dt = *detail::ParseIsoDateTime(*text);
        else if (text && detail::ParseIsoTime(*text)) dt = *detail::ParseIsoTime(*text);
        else dt = v.AsDateTime();
        // The part the type has no room for is dropped: "2024-05-10 14:30:00" leaves 2024-05-10 in
        // a Date field, 14:30:00 in a Time field and both in a DateTime field.
        if (type_ == TFieldType::Date) return dt.DateOnly();
        if (type_ == TFieldType::Time) return dt.TimeOnly();
        return dt;
      }
      case TFieldType::Boolean:
        if (text)
          if (auto b = detail::ParseBoolean(*text)) return *b;
        return v.AsBoolean();
      case TFieldType::Blob:
        if (v.Get<rtl::Blob>()) return v;
        if (text) return rtl::Blob(text->begin(), text->end());
        {
          std::string s = v.AsString();
          return rtl::Blob(s.begin(), s.end());
        }
      case TFieldType::Unknown:
        return v;
    }
    return v;
  });
}

// Coerce runs before AssignValue is called, so a value that fails to convert raises while the
// record still holds its former content.
void TField::SetValue(const rtl::Variant& value) { dataSet_->AssignValue(*this, Coerce(value)); }
void TField::SetAsString(const std::string& value) { SetValue(rtl::Variant(value)); }
void TField::SetAsInteger(std::int64_t value) { SetValue(rtl::Variant(static_cast<long long>(value))); }
void TField::SetAsFloat(double value) { SetValue(rtl::Variant(value)); }
void TField::SetAsCurrency(rtl::Currency value) { SetValue(rtl::Variant(value)); }
void TField::SetAsDateTime(rtl::TDateTime value) { SetValue(rtl::Variant(value)); }
void TField::SetAsBoolean(bool value) { SetValue(rtl::Variant(value)); }
void TField::SetAsBlob(const rtl::Blob& value) { SetValue(rtl::Variant(value)); }
// Skips Coerce, which would hand a null back unchanged for any field type.
void TField::Clear() { dataSet_->AssignValue(*this, rtl::Variant()); }

}  // namespace db
