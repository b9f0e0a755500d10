#pragma once
// Text routines on UTF-8 strings.

#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Blanks are the space and the control characters (bytes up to 0x20).
std::string Trim(std::string_view s);
namespace detail {
std::string_view TrimBlankEnds(std::string_view s);
}
// The same part of s as Trim, without a copy.
inline std::string_view TrimView(std::string_view s) {
  // Most texts have no blank at either end: told by two bytes.
  if (!s.empty() && static_cast<unsigned char>(s.front()) > ' ' && static_cast<unsigned char>(s.back()) > ' ')
    return s;
  return detail::TrimBlankEnds(s);
}
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// Case mapping of ASCII and of the Latin-1 letters (accents included).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // case-insensitive equality
bool StartsText(std::string_view prefix, std::string_view s);

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
// One part more than there are separators: Split("", ';') is {""}.
std::vector<std::string> Split(std::string_view s, char separator);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
// The parts that are not blank, trimmed, joined: an address line of the
// fields a registration has filled, with no separator left dangling.
std::string JoinFilled(const std::vector<std::string>& parts, std::string_view separator);

// Only the characters '0' to '9'.
std::string OnlyDigits(std::string_view s);
bool IsAllDigits(std::string_view s);  // false for the empty text
// A text fit to be part of a file name: characters that no file system takes
// (path separators, : * ? " < > | and control characters) become "_".
std::string SafeFileName(std::string_view s);

// Length and cuts in characters (code points), not bytes.
std::size_t Utf8Length(std::string_view s);
std::string Utf8Left(std::string_view s, std::size_t characters);
// The least text that, in byte order (for UTF-8 the order of the code
// points), comes after every text that begins with `prefix`: the end of the
// range of a sorted column whose values begin with it. Empty when there is
// none.
std::string PrefixUpperBound(std::string_view prefix);
// Pads on the left or right with `fill` to `width` characters; longer texts stay whole.
std::string PadLeft(std::string_view s, std::size_t width, char fill = ' ');
std::string PadRight(std::string_view s, std::size_t width, char fill = ' ');

// Latin-1 bytes to UTF-8 and back (characters above U+00FF become '?').
std::string Latin1ToUtf8(std::string_view s);
std::string Utf8ToLatin1(std::string_view s);
bool IsValidUtf8(std::string_view s);

}  // namespace rtl
