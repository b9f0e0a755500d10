/*
 * Converts a stored value to the type a caller asks for and leaves the stored one unchanged. Apart
 * from AsBlob, the conversions visit v_ with one lambda per alternative, so the kind held picks
 * the rule. Texts go through the rtl parsers, and a refused text or a pair of kinds with no
 * sensible conversion ends in Fail, which raises EVariantError.
 */
#include "platform/rtl/Variant.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

namespace rtl {

namespace {

// Merges the call operators of several lambdas into one overload set. The visits below give each
// alternative a lambda of its exact type, so a bool is not taken for an integer or a double.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Deduces the bases from the lambdas, whose types cannot be written out; C++17 needs this guide
// for an aggregate.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Being noreturn lets a lambda end in Fail without returning a value.
[[noreturn]] void Fail(const std::string& message) { throw EVariantError(message); }

// The range test must come before the cast, because casting a double that does not fit is
// undefined. It looks at the magnitude, so -2^63 is refused too.
std::int64_t RoundToInt64(double v) {
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!std::isfinite(v) || std::fabs(v) >= 9223372036854775808.0)
    Fail("Valor fora do intervalo de inteiros");
  // A cast alone would cut 2.5 to 2; rounding first gives 3, and -2.5 gives -3.
  return static_cast<std::int64_t>(RoundTo(v, 0));
}

double TextToFloat(const std::string& text) {
  double v = 0;
  if (!TryStrToFloat(text, v)) Fail("'" + text + "' não é um valor numérico válido");
  return v;
}

}  // namespace

Variant::Variant(unsigned long v) : Variant(static_cast<unsigned long long>(v)) {}

Variant::Variant(unsigned long long v) {
  // Compared as unsigned, since a cast made first could turn a large count into a negative number.
  if (v > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()))
    Fail("Valor fora do intervalo de inteiros");
  v_ = static_cast<std::int64_t>(v);
}

std::int64_t Variant::AsInteger() const {
  return std::visit(
      Overloaded{
          [](std::monostate) -> std::int64_t { return 0; },
          [](std::int64_t v) { return v; },
          [](double v) { return RoundToInt64(v); },
          [](Currency v) { return v.Round(0).Scaled() / Currency::Scale; },
          [](const std::string& v) -> std::int64_t {
            long long i = 0;
            // Whole numbers are read directly because a double cannot hold every integer above
            // 2^53. A text such as "2,5" falls through to the float path and gives 3.
            if (TryStrToInt(v, i)) return i;
            return RoundToInt64(TextToFloat(v));
          },
          [](TDateTime v) { return static_cast<std::int64_t>(v.DateOnly().Value()); },
          [](bool v) -> std::int64_t { return v ? 1 : 0; },
          [](const Blob&) -> std::int64_t { Fail("Não é possível converter um blob em inteiro"); },
      },
      v_);
}

double Variant::AsFloat() const {
  return std::visit(
      Overloaded{
          [](std::monostate) { return 0.0; },
          [](std::int64_t v) { return static_cast<double>(v); },
          [](double v) { return v; },
          [](Currency v) { return v.ToDouble(); },
          [](const std::string& v) { return TextToFloat(v); },
          [](TDateTime v) { return v.Value(); },
          [](bool v) { return v ? 1.0 : 0.0; },
          [](const Blob&) -> double { Fail("Não é possível converter um blob em número"); },
      },
      v_);
}

Currency Variant::AsCurrency() const {
  return std::visit(
      Overloaded{
          [](std::monostate) { return Currency(); },
          [](std::int64_t v) {
            // The limit is in whole units: 922337203685477 still fits once multiplied by the scale
            // of 10000, and one more does not.
            if (v > std::numeric_limits<std::int64_t>::max() / Currency::Scale ||
                v < std::numeric_limits<std::int64_t>::min() / Currency::Scale)
              Fail("Valor fora do intervalo de moeda");
            return Currency::FromInt(v);
          },
          [](double v) {
            // FromDouble reports NaN and overflow with standard exceptions; they are turned into
            // EVariantError with the same message.
            try {
              return Currency::FromDouble(v);
            } catch (const std::exception& e) {
              Fail(e.what());
            }
          },
          [](Currency v) { return v; },
          [](const std::string& v) {
            Currency c;
            if (!Currency::TryParse(v, c)) Fail("'" + v + "' não é um valor monetário válido");
            return c;
          },
          [](TDateTime v) { return Currency::FromDouble(v.Value()); },
          [](bool v) { return Currency::FromInt(v ? 1 : 0); },
          [](const Blob&) -> Currency { Fail("Não é possível converter um blob em moeda"); },
      },
      v_);
}

std::string Variant::AsString() const {
  return std::visit(
      Overloaded{
          [](std::monostate) { return std::string(); },
          [](std::int64_t v) { return IntToStr(v); },
          [](double v) { return FloatToStr(v); },
          [](Currency v) { return FormatCurr("0.####", v); },
          [](const std::string& v) { return v; },
          [](TDateTime v) {
            // A value at exactly midnight prints as a date alone, so its text does not show that a
            // time was set.
            return v.TimeOnly().Value() == 0 ? DateToStr(v) : DateTimeToStr(v);
          },
          [](bool v) { return std::string(v ? "True" : "False"); },
          [](const Blob& v) { return std::string(v.begin(), v.end()); },
      },
      v_);
}

TDateTime Variant::AsDateTime() const {
  return std::visit(
      Overloaded{
          [](std::monostate) { return TDateTime(); },
          [](std::int64_t v) { return TDateTime(static_cast<double>(v)); },
          [](double v) { return TDateTime(v); },
          [](Currency v) { return TDateTime(v.ToDouble()); },
          [](const std::string& v) {
            TDateTime d;
            // The second parser runs only when the first refuses, so a text that both could read
            // takes the first one's meaning.
            if (TryStrToDateTime(v, d) || TDateTime::TryParseIso(Trim(v), d)) return d;
            Fail("'" + v + "' não é uma data válida");
          },
          [](TDateTime v) { return v; },
          [](bool) -> TDateTime { Fail("Não é possível converter um lógico em data"); },
          [](const Blob&) -> TDateTime { Fail("Não é possível converter um blob em data"); },
      },
      v_);
}

bool Variant::AsBoolean() const {
  return std::visit(
      Overloaded{
          [](std::monostate) { return false; },
          [](std::int64_t v) { return v != 0; },
          [](double v) { return v != 0.0; },
          [](Currency v) { return v.Scaled() != 0; },
          [](const std::string& v) {
            const std::string s = UpperCase(Trim(v));
            // Only these spellings count: the text "2" raises, although the integer 2 is true.
            if (s == "S" || s == "1" || s == "TRUE" || s == "T") return true;
            if (s == "N" || s == "0" || s == "FALSE" || s == "F") return false;
            Fail("'" + v + "' não é um valor lógico válido");
          },
          [](TDateTime v) { return v.Value() != 0.0; },
          [](bool v) { return v; },
          [](const Blob&) -> bool { Fail("Não é possível converter um blob em lógico"); },
      },
      v_);
}

// The reference points into this variant, so it lasts only while the variant lives and keeps its
// value. Null raises here instead of giving an empty blob.
const Blob& Variant::AsBlob() const {
  if (const Blob* b = std::get_if<Blob>(&v_)) return *b;
  Fail("O valor não é um blob");
}

}  // namespace rtl
