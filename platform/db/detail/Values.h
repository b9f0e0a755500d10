#pragma once
// Conversions between engine texts, variants and field types, shared by the
// engine sessions and the datasets. Engine texts use the C forms ("12.5",
// "2024-01-05 10:00:00"), whatever the process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/FieldType.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db::detail {

std::string AsciiUpper(std::string_view s);
bool SameName(std::string_view a, std::string_view b);  // ASCII case-insensitive

std::optional<std::int64_t> ParseInteger(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
// Exact decimal text to currency, rounded half away from zero at the fourth decimal.
std::optional<rtl::Currency> ParseDecimal(std::string_view text);
// "yyyy-mm-dd" exactly, the stored form of a date.
std::optional<rtl::TDateTime> ParseIsoDate(std::string_view text);
// The general forms: "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss[.ffffff][+zz]" and "hh:nn[:ss[.fff]]".
std::optional<rtl::TDateTime> ParseIsoDateTime(std::string_view text);
std::optional<rtl::TDateTime> ParseIsoTime(std::string_view text);
std::optional<bool> ParseBoolean(std::string_view text);

std::string FormatDouble(double value);  // shortest text that reads back
std::string FormatIsoTime(rtl::TDateTime value);  // "hh:nn:ss"

// The engine text of a value bound as the given type (Unknown: by the variant's own type).
std::string EngineText(const rtl::Variant& value, TFieldType type);

// An engine text converted to a field type; nullopt when it does not convert.
std::optional<rtl::Variant> FromEngineText(std::string_view text, TFieldType type);

// The variant type a field of this type stores.
rtl::VarType StorageType(TFieldType type);

}  // namespace db::detail
