#pragma once
// Number and date texts in the Brazilian convention: "," decimals, "." groups,
// dates "dd/mm/yyyy". Independent of the machine's locale.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace rtl {

// Masks as the screens and reports write them: "0" a digit always shown, "#" a
// digit shown only when significant, "," in the mask asks for group separators
// and "." marks the decimal point. The output uses the Brazilian separators:
// FormatFloat("###,###,##0.00", 1234.5) == "1.234,50". Text in quotes and
// other characters are copied; ";" separates the positive, negative and zero
// sections. Rounds half away from zero.
std::string FormatFloat(const std::string& mask, double value);
// Formats the exact four-decimal value (no detour through a double).
std::string FormatCurr(const std::string& mask, Currency value);

// A number mask read once, for the many values of a column: Format gives what
// FormatFloat and FormatCurr give with the mask's text.
class TNumberMask {
public:
  explicit TNumberMask(const std::string& mask = {});
  std::string Format(double value) const;
  std::string Format(Currency value) const;

private:
  struct TCompiled;
  std::shared_ptr<const TCompiled> compiled_;
};

// Masks: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz, "/" and ":"
// as themselves, text in quotes copied, "am/pm" not supported. Letters are
// read without regard to case; "m" right after an hour is the minute
// ("hh:mm"); "hhh", "sss", "yyy" count as "hh", "ss", "yyyy"; "c", "t", "tt",
// "ddddd" and "dddddd" are the short date and time, the long time and the
// short and long date. Month and day names are Portuguese ("março", "terça-feira").
std::string FormatDateTime(const std::string& mask, TDateTime value);

// A date and time mask read once: Format gives what FormatDateTime gives with
// the mask's text.
class TDateTimeMask {
public:
  explicit TDateTimeMask(const std::string& mask = {});
  std::string Format(TDateTime value) const;

private:
  struct TCompiled;
  std::shared_ptr<const TCompiled> compiled_;
};

// Plain conversions.
std::string IntToStr(long long value);
// Shortest text that reads back, "," decimal; "1E+20" form outside 1e-5..1e15.
std::string FloatToStr(double value);
// Number with exactly `decimals` decimals and the given separator, no groups.
std::string FormatFixed(double value, int decimals, char decimalSeparator = ',');
// The same, appended to `out` without allocating: for writers of many numbers.
void AppendFixed(std::string& out, double value, int decimals, char decimalSeparator = ',');
// scaled / 10^scaleDigits, exactly, rounded half away from zero to `decimals`
// places and appended as FormatFixed writes it.
void AppendScaled(std::string& out, std::int64_t scaled, int scaleDigits, int decimals,
                  char decimalSeparator = ',');

// Accept "1234,56", "1.234,56", "-3", "  7 "; a "." alone counts as a group
// separator only when followed by exactly three digits, otherwise as decimal
// ("1.234" is 1234, "1.5" is 1.5, "0.500" is 0.5: a group never starts "0").
// Groups must be whole ("12.34,5" is refused); an exponent ("1E+20") is read.
bool TryStrToFloat(const std::string& text, double& out);
double StrToFloat(const std::string& text);  // throws std::invalid_argument
double StrToFloatDef(const std::string& text, double fallback);
bool TryStrToInt(const std::string& text, long long& out);
long long StrToInt(const std::string& text);  // throws std::invalid_argument
long long StrToIntDef(const std::string& text, long long fallback);

// "dd/mm/yyyy" (also "dd/mm/yy", two-digit years 00-49 being 20xx) and
// "dd/mm/yyyy hh:nn[:ss]".
bool TryStrToDate(const std::string& text, TDateTime& out);
TDateTime StrToDate(const std::string& text);  // throws std::invalid_argument
bool TryStrToDateTime(const std::string& text, TDateTime& out);
TDateTime StrToDateTime(const std::string& text);
std::string DateToStr(TDateTime value);      // "dd/mm/yyyy"
std::string TimeToStr(TDateTime value);      // "hh:nn:ss"
std::string DateTimeToStr(TDateTime value);  // "dd/mm/yyyy hh:nn:ss"

}  // namespace rtl
