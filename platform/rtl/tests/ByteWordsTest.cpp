/*
 * Checks operations on eight-byte words against answers worked out in a plainer way.
 * AllBytesInWords supplies the input and MarksOf the expected result, and the later tests cover
 * the order of marks, short loads and comparison with memcmp.
 */
#include "platform/rtl/ByteWords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The marks a word test should give, worked out one byte at a time.
template <typename Passes>
std::uint64_t MarksOf(const char* p, Passes passes) {
  // Byte i is marked by the top bit of bits 8i to 8i+7, so passing bytes 0 and 2 give 0x800080.
  // The first byte of the text is thus the lowest in the word.
  std::uint64_t marks = 0;
  for (int i = 0; i < 8; ++i)
    if (passes(static_cast<unsigned char>(p[i]))) marks |= std::uint64_t{0x80} << (8 * i);
  return marks;
}

// Every byte value at every position, beside neighbours that could carry into it.
std::string AllBytesInWords() {
  std::string text;
  for (int b = 0; b < 256; ++b)
    for (int at = 0; at < 8; ++at)
      for (unsigned char neighbour : {0x00, 0x20, 0x7f, 0x80, 0xff}) {
        std::string word(8, static_cast<char>(neighbour));
        word[at] = static_cast<char>(b);
        text += word;
      }
  return text;
}

TEST(ByteWords, WordTestsMarkExactlyThePassingBytes) {
  const std::string text = AllBytesInWords();
  for (std::size_t at = 0; at < text.size(); at += 8) {
    const char* p = text.data() + at;
    const std::uint64_t w = rtl::LoadWord(p);
    ASSERT_EQ(rtl::ZeroBytes(w), MarksOf(p, [](unsigned char c) { return c == 0; })) << at;
    for (unsigned char c : {'\0', '<', '&', '\r', 'a', '\x80', '\xff'})
      ASSERT_EQ(rtl::BytesEqual(w, c), MarksOf(p, [c](unsigned char b) { return b == c; })) << at << ' ' << int{c};
    for (unsigned char n : {1, 0x20, 0x21, 0x7f, 0x80})
      ASSERT_EQ(rtl::BytesBelow(w, n), MarksOf(p, [n](unsigned char b) { return b < n; })) << at << ' ' << int{n};
  }
}

TEST(ByteWords, FirstMarkedIsTheFirstByteInTextOrder) {
  // The mark for 'h' is added so that a later mark competes: for 'c', bytes 2 and 7 are marked and
  // the answer must be 2.
  const char text[] = "abcdefgh";
  const std::uint64_t w = rtl::LoadWord(text);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(rtl::FirstMarked(rtl::BytesEqual(w, text[i]) | rtl::BytesEqual(w, 'h')), i);
}

TEST(ByteWords, ShortTextsHoldEachOfTheirBytesAndNoOther) {
  // No character repeats, so a load that reads past n shows up as a byte that should be absent.
  // Byte 0 is tried too, so spare room in the words may not be filled with zeros.
  const std::string source = "0123456789abcdefXYZ";
  for (std::size_t n = 1; n <= 16; ++n) {
    const rtl::ShortWords words = rtl::LoadShort(source.data(), n);
    for (int b = 0; b < 256; ++b) {
      const auto c = static_cast<unsigned char>(b);
      const bool inText = source.substr(0, n).find(static_cast<char>(c)) != std::string::npos;
      EXPECT_EQ((rtl::BytesEqual(words.first, c) | rtl::BytesEqual(words.second, c)) != 0, inText)
          << "length " << n << " byte " << b;
    }
  }
  const rtl::ShortWords none = rtl::LoadShort(source.data(), 0);
  EXPECT_EQ(none.first | none.second, 0u);
}

TEST(ByteWords, EqualBytesAgreesWithMemcmp) {
  const std::string a = "<infNFe versao=\"4.00\">";
  for (std::size_t n = 0; n <= 20; ++n)
    for (std::size_t differs = 0; differs <= n; ++differs) {
      std::string b = a;
      // Flips one bit, the smallest difference there is; when differs equals n, both texts stay
      // equal.
      if (differs < n) b[differs] ^= 0x01;
      EXPECT_EQ(rtl::EqualBytes(a.data(), b.data(), n), std::memcmp(a.data(), b.data(), n) == 0)
          << "length " << n << " differing at " << differs;
    }
}

}  // namespace
