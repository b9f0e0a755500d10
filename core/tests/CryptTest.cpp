/*
 * Exercises TExec::Crypt in both directions, "C" to scramble and "D" to read back, and the shape
 * of generated keys. Scrambled text is a two-digit hex start value followed by two digits per
 * character, each scrambled value feeding the next step. Because the start varies between calls,
 * the tests check round trips and shape, and use a handwritten input where an exact result is
 * needed.
 */
#include <gtest/gtest.h>

#include <QString>
#include <set>
#include <vector>

#include "core/Exec.h"
#include "core/InstallationSettings.h"

using core::TExec;

namespace {

// Generated anew each run, so expectations must hold for whichever key comes out.
const std::string kKey = core::InstallationSettings::NewScramblerKey();

bool IsUpperHex(const std::string& s) {
  return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

}  // namespace

TEST(Crypt, RoundTripAndShape) {
  for (const std::string text : {"a", "sa", "Senha#2024", "servidor\\SQLEXPRESS", "Ação ÿ"}) {
    const std::string scrambled = TExec::Crypt("C", text, kKey);
    // Counted as QString characters because "Ação ÿ" has six characters but nine UTF-8 bytes: 2 +
    // 2 * 6 = 14 digits, not 20.
    const std::size_t characters = QString::fromStdString(text).size();
    EXPECT_EQ(scrambled.size(), 2 + 2 * characters) << text;
    EXPECT_TRUE(IsUpperHex(scrambled)) << scrambled;
    EXPECT_EQ(TExec::Crypt("D", scrambled, kKey), text);
  }
}

TEST(Crypt, CharacterFFReadsBackWhateverTheStart) {
  // Modulo 255, a 255 meeting a running value of 255 would come back as 0;
  // about one start value in 256 leads there for this text.
  for (int i = 0; i < 2000; ++i) {
    // At one start in 256, 2000 passes should meet the critical case about eight times.
    const std::string scrambled = TExec::Crypt("C", "Ação ÿ", kKey);
    ASSERT_EQ(TExec::Crypt("D", scrambled, kKey), "Ação ÿ") << scrambled;
  }
}

TEST(Crypt, SameTextScramblesDifferently) {
  std::set<std::string> outputs;
  for (int i = 0; i < 20; ++i) outputs.insert(TExec::Crypt("C", "mesmo texto", kKey));
  EXPECT_GT(outputs.size(), 1u);
  for (const std::string& out : outputs) EXPECT_EQ(TExec::Crypt("D", out, kKey), "mesmo texto");
}

TEST(Crypt, EmptyTextAndUnknownActions) {
  EXPECT_EQ(TExec::Crypt("C", "", kKey), "");
  EXPECT_EQ(TExec::Crypt("D", "", kKey), "");
  EXPECT_EQ(TExec::Crypt("X", "abc", kKey), "");
  EXPECT_EQ(TExec::Crypt("c", "abc", kKey), "");
}

TEST(Crypt, TextsLongerThanTheKeyReuseItFromTheStart) {
  const std::string longText(300, 'x');
  const std::string scrambled = TExec::Crypt("C", longText, kKey);
  EXPECT_EQ(TExec::Crypt("D", scrambled, kKey), longText);

  // Character k of the result depends on key position ((k - 1) mod 94) + 1
  // only: a key that differs in its first character changes characters 1, 95,
  // 189 and 283 and nothing else.
  std::string otherKey = kKey;
  // Picks a letter that surely differs from the current one. Unscrambling chains on the scrambled
  // values, identical in both calls, so a wrong character does not spread to the next.
  otherKey[0] = otherKey[0] == 'A' ? 'B' : 'A';
  const QString a = QString::fromStdString(TExec::Crypt("D", scrambled, kKey));
  const QString b = QString::fromStdString(TExec::Crypt("D", scrambled, otherKey));
  ASSERT_EQ(a.size(), 300);
  ASSERT_EQ(b.size(), 300);
  std::vector<int> differing;
  for (int i = 0; i < 300; ++i)
    if (a[i] != b[i]) differing.push_back(i + 1);
  EXPECT_EQ(differing, (std::vector<int>{1, 95, 189, 283}));
}

// Backwards, the last step is 0x7A ^ 65 = 59, then 59 - 208 = -149, which wraps by 255 to 106,
// 'j'.
TEST(Crypt, KnownValueForAFixedStart) {
  // Unscrambling is deterministic: start 00, key "AB": 'h' (104) -> (0+104)%255 ^ 65 = 41 (0x29);
  // 'i' (105) -> (41+105)%255 ^ 66 = 146^66 = 208 (0xD0); 'j' (106) -> (208+106)%255 ^ 65 = 59^65 = 122 (0x7A).
  EXPECT_EQ(TExec::Crypt("D", "0029D07A", "AB"), "hij");
}

TEST(Crypt, OnlyCodesBelow256SurviveAndOutputIsAscii) {
  const std::string latin = "çãé";
  EXPECT_EQ(TExec::Crypt("D", TExec::Crypt("C", latin, kKey), kKey), latin);
  const std::string euro = "€";  // U+20AC
  const std::string scrambled = TExec::Crypt("C", euro, kKey);
  EXPECT_TRUE(IsUpperHex(scrambled));
  EXPECT_NE(TExec::Crypt("D", scrambled, kKey), euro);
}

TEST(Crypt, DamagedInputGivesTextNotAnError) {
  EXPECT_NO_THROW(TExec::Crypt("D", "ZZ-not hex", kKey));
  EXPECT_NO_THROW(TExec::Crypt("D", "A", kKey));
  // One digit cannot even fill the two-digit start value, so no text comes back.
  EXPECT_EQ(TExec::Crypt("D", "A", kKey), "");
}

TEST(ScramblerKey, ShapeOfANewKey) {
  for (int i = 0; i < 10; ++i) {
    const std::string key = core::InstallationSettings::NewScramblerKey();
    EXPECT_EQ(key.size(), 94u);
    EXPECT_TRUE(core::InstallationSettings::IsValidScramblerKey(key)) << key;
    EXPECT_NE(key.front(), ' ');
    EXPECT_NE(key.back(), ' ');
  }
  EXPECT_FALSE(core::InstallationSettings::IsValidScramblerKey("ABC"));
  // The right length alone is not enough for a key to be valid.
  EXPECT_FALSE(core::InstallationSettings::IsValidScramblerKey(std::string(94, 'A')));
}
