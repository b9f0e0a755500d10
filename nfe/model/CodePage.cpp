/*
 * Converts text between UTF-8 and Windows-1252 through Unicode code points. LerCodePoint and
 * Cp1252ParaCodePoint produce a code point, AcrescentarUtf8 and CodePointParaCp1252 write one out,
 * and the two string functions loop over these pairs. Bytes outside 0x80-0x9F equal their code
 * points, so just that range goes through the table.
 */
#include "nfe/model/CodePage.h"

#include <array>

namespace nfe {

namespace {

// Code points of the bytes 0x80-0x9F; the five holes map to the C1 controls.
constexpr std::array<char32_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t Cp1252ParaCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kFaixa80[byte - 0x80];
  return byte;
}

unsigned char CodePointParaCp1252(char32_t cp) {
  // Code points 0x80-0x9F are left to the table search: 0x81 is found there as a hole, while 0x80
  // is not and gives '?'. The euro sign, 0x20AC, sits at index 0 and gives byte 0x80.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kFaixa80.size(); ++i)
    if (kFaixa80[i] == cp) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

// Needs pos below s.size(), and moves pos by at least 1, so a loop over the text ends. For the
// bytes C3 A9, extra is 1 and cp goes from 3 to (3 << 6) | 0x29 = 0xE9.
char32_t LerCodePoint(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++pos;
    return Cp1252ParaCodePoint(b0);
  }
  if (pos + extra >= s.size()) {
    ++pos;
    return Cp1252ParaCodePoint(b0);
  }
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      // Just the first byte is consumed, so the byte that broke the sequence is decoded afresh on
      // the next call.
      ++pos;
      return Cp1252ParaCodePoint(b0);
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  pos += extra + 1;
  return cp;
}

void AcrescentarUtf8(std::string& d, char32_t cp) {
  if (cp < 0x80) {
    d += static_cast<char>(cp);
  } else if (cp < 0x800) {
    d += static_cast<char>(0xC0 | (cp >> 6));
    d += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    d += static_cast<char>(0xE0 | (cp >> 12));
    d += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    d += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    d += static_cast<char>(0xF0 | (cp >> 18));
    d += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    d += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    d += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf8ParaCp1252(std::string_view utf8) {
  std::string r;
  r.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();)
    r += static_cast<char>(CodePointParaCp1252(LerCodePoint(utf8, pos)));
  return r;
}

std::string Cp1252ParaUtf8(std::string_view bytes) {
  std::string r;
  r.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char b : bytes) AcrescentarUtf8(r, Cp1252ParaCodePoint(b));
  return r;
}

}  // namespace nfe
