/*
 * Handles strings as UTF-8 bytes without keeping any state between calls. Trimming, case mapping
 * and digit filters go byte by byte, while lengths, cuts and padding count code points by passing
 * over continuation bytes, with no check that the text is valid. DecodeUtf8 is the strict reader
 * behind PrefixUpperBound, Utf8ToLatin1 and IsValidUtf8, and AppendUtf8 the matching writer.
 * SameText and StartsText rest on MapCase, which never changes a text's length.
 */
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <cstring>

namespace rtl {

namespace {

// Beyond U+10FFFF, so no decoded character can equal it.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Without the cast, a signed char makes bytes from 0x80 up negative, and Trim would cut accented
// letters off the ends.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one code point at s[pos], advancing pos; kInvalid (one byte
// consumed) for a malformed, overlong or surrogate sequence.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
  // The caller must pass pos < s.size(); it is not checked here.
  const unsigned char lead = static_cast<unsigned char>(s[pos]);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    // The payload bits of the lead open the code point and the loop below adds six per byte: "é"
    // is C3 A9, so 3 shifted by 6 with 0x29 gives 0xE9.
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++pos;
    return kInvalid;
  }
  // The last byte needed is s[pos + extra], so this test keeps the loop inside the text.
  if (pos + extra >= s.size()) {  // truncated sequence
    ++pos;
    return kInvalid;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[pos + i]);
    if (!IsContinuation(c)) {
      // Stepping over the lead alone lets the caller resume at the next byte: C3 41 gives kInvalid
      // and then "A".
      ++pos;
      return kInvalid;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Smallest code point for each count of extra bytes. E0 80 AF decodes to 0x2F, below 0x800, and
  // is refused as overlong.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kInvalid;
  }
  pos += extra + 1;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  const int extra = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
  static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  // The top bits go into the lead and the loop writes the rest six at a time: U+20AC becomes E2 82
  // AC. cp is not checked, so it must be a real code point.
  out.push_back(static_cast<char>(kLead[extra] | (cp >> (6 * extra))));
  for (int i = extra - 1; i >= 0; --i) out.push_back(static_cast<char>(0x80 | ((cp >> (6 * i)) & 0x3F)));
}

// Latin-1 letters sit in U+00C0..U+00DE (upper) and U+00E0..U+00FE (lower),
// written in UTF-8 as 0xC3 followed by 0x80..0x9E or 0xA0..0xBE; the
// multiplication and division signs (U+00D7, U+00F7) are not letters.
enum class Case { Upper, Lower };

// Letters change in place, byte for byte. "ß" (C3 9F) and "ÿ" (C3 BF) fall outside the ranges and
// stay, as their counterparts are not Latin-1 letters of two bytes here.
std::string MapCase(std::string_view s, Case to) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char& c = reinterpret_cast<unsigned char&>(out[i]);
    if (to == Case::Upper && c >= 'a' && c <= 'z') {
      c = static_cast<unsigned char>(c - 32);
    } else if (to == Case::Lower && c >= 'A' && c <= 'Z') {
      c = static_cast<unsigned char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char& next = reinterpret_cast<unsigned char&>(out[i + 1]);
      if (to == Case::Upper && next >= 0xA0 && next <= 0xBE && next != 0xB7)
        next = static_cast<unsigned char>(next - 0x20);
      else if (to == Case::Lower && next >= 0x80 && next <= 0x9E && next != 0x97)
        next = static_cast<unsigned char>(next + 0x20);
      ++i;
    }
  }
  return out;
}

// Byte offset just past the first `characters` code points.
std::size_t Utf8Offset(std::string_view s, std::size_t characters) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < characters && pos < s.size(); ++n) {
    // One byte and the continuation bytes after it make a step, so a cut does not fall inside a
    // character. Asking for more characters than there are gives s.size().
    ++pos;
    while (pos < s.size() && IsContinuation(static_cast<unsigned char>(s[pos]))) ++pos;
  }
  return pos;
}

}  // namespace

// The result points into the caller's bytes and must not outlive them.
std::string_view detail::TrimBlankEnds(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string UpperCase(std::string_view s) { return MapCase(s, Case::Upper); }
std::string LowerCase(std::string_view s) { return MapCase(s, Case::Lower); }

bool SameText(std::string_view a, std::string_view b) {
  // Since mapping keeps lengths, texts of different size cannot match, and the size test spares
  // two copies.
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

bool StartsText(std::string_view prefix, std::string_view s) {
  // Case mapping keeps byte lengths, so the prefix lines up byte for byte.
  return prefix.size() <= s.size() && SameText(prefix, s.substr(0, prefix.size()));
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  // find matches an empty text at each position, so the loop would not end.
  if (from.empty()) return s;
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Going on after the inserted text keeps it from being searched again: replacing "a" by "aa"
    // in "a" gives "aa" and stops.
    pos += to.size();
  }
  return s;
}

// A separator at the end yields a last empty part: "a;" is {"a", ""}. TIniFile::Parse counts on
// this to drop the final line break.
std::vector<std::string> Split(std::string_view s, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = s.find(separator, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// {"Rua A", "  ", "12"} with ", " gives "Rua A, 12".
std::string JoinFilled(const std::vector<std::string>& parts, std::string_view separator) {
  std::vector<std::string> filled;
  for (const std::string& part : parts)
    if (std::string text = Trim(part); !text.empty()) filled.push_back(std::move(text));
  return Join(filled, separator);
}

std::string OnlyDigits(std::string_view s) {
  // Sized for the case where all are digits, then cut to the n found.
  std::string out(s.size(), '0');
  std::size_t n = 0;
  for (char c : s)
    if (c >= '0' && c <= '9') out[n++] = c;
  out.resize(n);
  return out;
}

std::string SafeFileName(std::string_view s) {
  std::string out;
  // Read as unsigned so that UTF-8 bytes from 0x80 up are not below 0x20 and pass through whole.
  for (unsigned char c : s) {
    const bool forbidden =
        c < 0x20 || c == 0x7f || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
    out.push_back(forbidden ? '_' : static_cast<char>(c));
  }
  return out;
}

bool IsAllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Each character has one byte that is no continuation: "ção" has five bytes and counts 3.
std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

std::string Utf8Left(std::string_view s, std::size_t characters) {
  return std::string(s.substr(0, Utf8Offset(s, characters)));
}

// Raises the last character by one, so "ab" gives "ac"; one that cannot be raised is dropped and
// the character before it is tried.
std::string PrefixUpperBound(std::string_view prefix) {
  std::string bound(prefix);
  while (!bound.empty()) {
    std::size_t last = bound.size() - 1;
    while (last > 0 && IsContinuation(static_cast<unsigned char>(bound[last]))) --last;
    std::size_t end = last;
    const char32_t cp = DecodeUtf8(bound, end);
    // The decoded character must reach the end of the text. In "a" followed by a stray 0x80 it
    // ends too early, so the last byte is raised to 0x81 instead.
    if (cp == kInvalid || end != bound.size()) {
      // A byte that is no character: the next byte.
      const unsigned char byte = static_cast<unsigned char>(bound.back());
      bound.pop_back();
      if (byte < 0xFF) return bound + static_cast<char>(byte + 1);
      continue;
    }
    bound.resize(last);
    // U+10FFFF has no successor: it is already cut off, and the loop goes on with what is left. A
    // prefix of nothing else ends empty.
    if (cp < 0x10FFFF) {
      AppendUtf8(bound, cp + 1 == 0xD800 ? 0xE000 : cp + 1);  // surrogates are no characters
      return bound;
    }
  }
  return bound;
}

std::string PadLeft(std::string_view s, std::size_t width, char fill) {
  const std::size_t length = Utf8Length(s);
  // The test comes before the subtraction because an unsigned width - length would wrap for longer
  // texts.
  std::string out(length < width ? width - length : 0, fill);
  out += s;
  return out;
}

std::string PadRight(std::string_view s, std::size_t width, char fill) {
  const std::size_t length = Utf8Length(s);
  std::string out(s);
  if (length < width) out.append(width - length, fill);
  return out;
}

std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // A Latin-1 byte's value is its code point; the cast keeps bytes from 0x80 up from turning
  // negative. Those take two bytes, so the reserve above is a minimum.
  for (char c : s) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::string Utf8ToLatin1(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char32_t cp = DecodeUtf8(s, pos);
    // kInvalid is above 0xFF too, so a malformed byte also becomes '?'.
    out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  // The high bit of each of eight bytes, which ASCII leaves clear.
  constexpr std::uint64_t kBitsAltos = 0x8080808080808080ULL;
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Runs of ASCII, most of any text here, go eight bytes at a time.
    for (std::uint64_t oito = 0; pos + 8 <= s.size(); pos += 8) {
      // memcpy reads from any alignment. Byte order does not matter, as the mask is the same for
      // all eight.
      std::memcpy(&oito, s.data() + pos, 8);
      if (oito & kBitsAltos) break;
    }
    // Decodes one character, then the outer loop tries eight bytes again. The fast loop may have
    // ended exactly at the end of s, hence the test on pos.
    if (pos < s.size() && DecodeUtf8(s, pos) == kInvalid) return false;
  }
  return true;
}

}  // namespace rtl
