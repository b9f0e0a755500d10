/*
 * Pins down the text helpers of rtl with literal inputs and results: trimming, case mapping,
 * splitting and joining, digits, padding, prefix bounds and the conversions between UTF-8 and
 * Latin-1. Texts are held as UTF-8, so the cases lean on accented letters, where bytes and
 * characters differ in number. The tests share no state and can run in any order.
 */
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(Strings, TrimRemovesBlanksAndControlCharacters) {
  EXPECT_EQ(rtl::Trim("  a b \t\r\n"), "a b");
  EXPECT_EQ(rtl::TrimLeft("  a "), "a ");
  EXPECT_EQ(rtl::TrimRight("  a "), "  a");
  EXPECT_EQ(rtl::Trim("   "), "");
  EXPECT_EQ(rtl::Trim(" ação "), "ação");  // UTF-8 bytes are never blanks
  // The literal "\x01" "a\x7f" is in two pieces because a hex escape takes every hex digit that
  // follows: "\x01a" would be one escape, not a control character and an a. Byte 0x7F is kept at
  // the end, while those below the space are cut.
  const std::pair<std::string_view, std::string_view> views[] = {
      {"a", "a"}, {"ab", "ab"}, {" a", "a"}, {"a ", "a"}, {"\ta\n", "a"},
      {" ", ""}, {"", ""}, {"a b", "a b"}, {"\x01" "a\x7f", "a\x7f"}};
  for (const auto& [text, trimmed] : views) EXPECT_EQ(rtl::TrimView(text), trimmed) << '[' << text << ']';
}

TEST(Strings, CaseMappingCoversThePortugueseLetters) {
  EXPECT_EQ(rtl::UpperCase("ação é ü ç ã õ ê à í ó ú â ô abc"), "AÇÃO É Ü Ç Ã Õ Ê À Í Ó Ú Â Ô ABC");
  EXPECT_EQ(rtl::LowerCase("AÇÃO É Ü Ç Ã Õ Ê À Í Ó Ú Â Ô ABC"), "ação é ü ç ã õ ê à í ó ú â ô abc");
  // Signs and letters without a Latin-1 partner stay as they are.
  EXPECT_EQ(rtl::UpperCase("× ÷ ß ÿ € 1"), "× ÷ ß ÿ € 1");
  EXPECT_EQ(rtl::LowerCase("× ÷ ß ÿ € 1"), "× ÷ ß ÿ € 1");
  // Every Latin-1 letter pair maps both ways.
  for (unsigned upper = 0xC0; upper <= 0xDE; ++upper) {
    // 0xD7 and 0xF7 are the signs × and ÷, not a letter and its lower case.
    if (upper == 0xD7) continue;
    const std::string u = rtl::Latin1ToUtf8(std::string(1, static_cast<char>(upper)));
    // In Latin-1 the lower-case letter is 0x20 above its capital: Ç is 0xC7 and ç is 0xE7.
    const std::string l = rtl::Latin1ToUtf8(std::string(1, static_cast<char>(upper + 0x20)));
    EXPECT_EQ(rtl::LowerCase(u), l) << std::hex << upper;
    EXPECT_EQ(rtl::UpperCase(l), u) << std::hex << upper;
  }
  // Broken UTF-8 passes through untouched.
  EXPECT_EQ(rtl::UpperCase("a\xC3"), "A\xC3");
}

TEST(Strings, CaseInsensitiveComparisons) {
  EXPECT_TRUE(rtl::SameText("Configuração", "CONFIGURAÇÃO"));
  // Case is folded but accents are not: Ç equals ç and differs from C.
  EXPECT_FALSE(rtl::SameText("Configuração", "CONFIGURACAO"));
  EXPECT_FALSE(rtl::SameText("abc", "abcd"));
  EXPECT_TRUE(rtl::StartsText("ção", "ÇÃO de teste"));
  EXPECT_TRUE(rtl::StartsText("", "x"));
  EXPECT_FALSE(rtl::StartsText("abcd", "abc"));
}

TEST(Strings, ReplaceSplitJoin) {
  EXPECT_EQ(rtl::ReplaceAll("aaa", "a", "aa"), "aaaaaa");  // replaced text is not searched again
  EXPECT_EQ(rtl::ReplaceAll("1.234.567,89", ".", ""), "1234567,89");
  // An empty search text matches nowhere, so the input comes back whole.
  EXPECT_EQ(rtl::ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(rtl::ReplaceAll("abc", "abc", ""), "");

  const std::vector<std::string> parts = rtl::Split("a;b;;c;", ';');
  // Four separators give five parts. The empty ones in the middle and at the end are kept, which
  // is what lets Join rebuild the same text.
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", "", "c", ""}));
  EXPECT_EQ(rtl::Join(parts, ";"), "a;b;;c;");
  EXPECT_EQ(rtl::Split("", ';'), (std::vector<std::string>{""}));
  EXPECT_EQ(rtl::Join({}, ","), "");
  EXPECT_EQ(rtl::Join({"x"}, ", "), "x");

  // JoinFilled trims each part and leaves out those that end up empty, so no separator stands
  // beside a gap.
  EXPECT_EQ(rtl::JoinFilled({"RUA A", "100"}, ", "), "RUA A, 100");
  EXPECT_EQ(rtl::JoinFilled({"", " 100 "}, ", "), "100");
  EXPECT_EQ(rtl::JoinFilled({"CURITIBA", "  ", "PR"}, " - "), "CURITIBA - PR");
  EXPECT_EQ(rtl::JoinFilled({"", " "}, " - "), "");
}

TEST(Strings, Digits) {
  EXPECT_EQ(rtl::OnlyDigits("123.456.789-09"), "12345678909");
  EXPECT_EQ(rtl::OnlyDigits("(١٢) ação"), "");  // only ASCII digits count
  EXPECT_TRUE(rtl::IsAllDigits("0123"));
  // Empty text has no digit to show, so it is refused and callers need no separate check for it.
  EXPECT_FALSE(rtl::IsAllDigits(""));
  EXPECT_FALSE(rtl::IsAllDigits("12 3"));
  EXPECT_FALSE(rtl::IsAllDigits("-1"));
}

TEST(Strings, LengthsAndPaddingCountCharacters) {
  EXPECT_EQ(rtl::Utf8Length("ação"), 4u);
  EXPECT_EQ(rtl::Utf8Length(""), 0u);
  EXPECT_EQ(rtl::Utf8Length("€😀"), 2u);
  EXPECT_EQ(rtl::Utf8Left("ação", 2), "aç");
  EXPECT_EQ(rtl::Utf8Left("ação", 10), "ação");
  EXPECT_EQ(rtl::Utf8Left("😀x", 1), "😀");
  EXPECT_EQ(rtl::Utf8Left("ação", 0), "");
  // ç is two bytes but one character, so two zeros are added to reach three; counting bytes would
  // add only one.
  EXPECT_EQ(rtl::PadLeft("ç", 3, '0'), "00ç");
  EXPECT_EQ(rtl::PadRight("ção", 5), "ção  ");
  // Padding never cuts: text already longer than the width is returned whole.
  EXPECT_EQ(rtl::PadLeft("longo", 3), "longo");
  EXPECT_EQ(rtl::PadRight("longo", 3), "longo");
}

TEST(Strings, TheBoundOfAPrefixIsTheLeastTextAfterAllItBegins) {
  // With p as the prefix, the texts that begin with it are those from p up to, but not including,
  // the bound. The last character goes up by one code point, skipping the surrogates: U+D7FF is
  // followed by U+E000. U+10FFFF has no successor, so it is dropped and the character before it
  // goes up, x to y. An empty bound means there is no upper limit.
  const struct {
    std::string prefix, bound;
  } cases[] = {
      {"ABC", "ABD"},
      {"AZ", "A["},
      {"A\x7F", "A\u0080"},
      {"Ç", "È"},
      {"a\u07FF", "a\u0800"},
      {"\uD7FF", "\uE000"},
      {"\uFFFF", "\U00010000"},
      {"x\U0010FFFF", "y"},
      {"\U0010FFFF", ""},
      {"", ""},
      {"a\xC3", "a\xC4"},  // bytes that are no character go up as bytes
      {"a\xFF", "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rtl::PrefixUpperBound(c.prefix), c.bound) << c.prefix;
    // An empty bound has nothing to compare with, and the checks below hold only for prefixes that
    // are valid UTF-8.
    if (c.bound.empty() || !rtl::IsValidUtf8(c.prefix)) continue;
    EXPECT_TRUE(rtl::IsValidUtf8(c.bound)) << c.prefix;
    // U+10FFFF is the highest character, so the prefix followed by two of them stands for the late
    // end of its range.
    EXPECT_LT(c.prefix + "\U0010FFFF\U0010FFFF", c.bound) << c.prefix;
    EXPECT_NE(c.bound.substr(0, c.prefix.size()), c.prefix) << c.prefix;
  }
}

TEST(Strings, Latin1Conversions) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = rtl::Latin1ToUtf8(all);
  EXPECT_TRUE(rtl::IsValidUtf8(utf8));
  EXPECT_EQ(rtl::Utf8Length(utf8), 256u);
  // Each Latin-1 byte is one character, so all 256 must survive the trip there and back.
  EXPECT_EQ(rtl::Utf8ToLatin1(utf8), all);
  EXPECT_EQ(rtl::Latin1ToUtf8("a\xE7\xE3o"), "ação");
  // The dash and the euro sign are not in Latin-1; each becomes a single question mark, however
  // many bytes it had.
  EXPECT_EQ(rtl::Utf8ToLatin1("R$ 5 – €"), "R$ 5 ? ?");
  EXPECT_EQ(rtl::Utf8ToLatin1("a\xC3"), "a?");      // cut sequence
  EXPECT_EQ(rtl::Utf8ToLatin1("\xC3\xA7\xFF"), "\xE7?");
}

TEST(Strings, Utf8Validation) {
  for (const char* good : {"", "abc", "ação", "€", "😀", "\xF4\x8F\xBF\xBF"})
    EXPECT_TRUE(rtl::IsValidUtf8(good)) << good;
  // In order: a lead byte alone, two overlong forms, a surrogate, a value above U+10FFFF, a byte
  // UTF-8 never uses, a continuation byte alone, a cut sequence, and a lead byte followed by
  // ASCII.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\xFF", "\x80", "a\xE2\x82", "\xC3\x28"})
    EXPECT_FALSE(rtl::IsValidUtf8(bad)) << bad;
  // Inside and after runs of ASCII, at every offset of an eight-byte word.
  for (std::size_t antes = 0; antes <= 17; ++antes) {
    const std::string ascii(antes, 'x');
    EXPECT_TRUE(rtl::IsValidUtf8(ascii + "ação" + ascii)) << antes;
    // 0xE7 is ç in Latin-1, but in UTF-8 it opens a three-byte sequence, which neither an x nor
    // the end of the text can continue.
    EXPECT_FALSE(rtl::IsValidUtf8(ascii + "\xE7" + ascii)) << antes;
    EXPECT_FALSE(rtl::IsValidUtf8(ascii + "a\xE2\x82")) << antes;
  }
}

}  // namespace
