/*
 * Checks how TFiscTXTClass turns values into delimited fields and writes finished lines to a file.
 * The fill methods return the delimiter followed by the text of one field, while Add stores a
 * whole line and may trigger a write. Settings such as CurMascara, TrimString and
 * ReplaceDelimitador are state that later calls read, so tests set them just before the calls they
 * affect. A value that does not suit its field is reported through OnError and the call still
 * returns a field. A missing file name or a text passed as a number raises EFiscTXTClassErro
 * instead.
 */
#include "taxfiles/common/FiscTXTClass.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/Format.h"
#include "tests/TestSupport.h"

namespace taxfiles {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// GoogleTest builds a new fixture for each test, so a mask or flag changed in one test does not
// reach the next.
class FiscTXTClassTest : public ::testing::Test {
protected:
  FiscTXTClassTest() { txt.Delimitador = "|"; }
  TFiscTXTClass txt;
};

// One call of LFill on a text: a size of 0 asks for no filling, nulo lets an empty value stay
// empty, and replace is copied to ReplaceDelimitador before the call.
struct TextCase {
  std::string value;
  int size;
  bool nulo;
  bool replace;
  std::string expected;
};

TEST_F(FiscTXTClassTest, TextFieldsFillAndEmpty) {
  // An empty text is still filled when nulo is false, so "" with size 3 gives 000. É takes two
  // bytes in UTF-8 but counts as one position, which is why two zeros go before it.
  const std::vector<TextCase> cases = {
      {"7", 3, false, false, "|007"},
      {"", 3, true, false, "|"},
      {"", 3, false, false, "|000"},
      {"A|B", 0, false, true, "|AB"},
      {"ÇÃO", 3, false, false, "|ÇÃO"},  // characters, not bytes
      {"É", 3, false, false, "|00É"},
      {"|", 0, true, true, "|"},  // emptied by the removal, but tested before it
  };
  for (const auto& c : cases) {
    txt.ReplaceDelimitador = c.replace;
    EXPECT_EQ(txt.LFill(c.value, c.size, c.nulo, '0'), c.expected) << c.value << " size " << c.size;
  }
}

// The reports of a field, as the error event receives them.
class FieldReportsTest : public FiscTXTClassTest {
protected:
  FieldReportsTest() {
    // The handler captures this, so the reports of a call gather in the fixture in the order they
    // were raised, and tests can check them by index.
    txt.OnError = [this](const std::string& m) { messages.push_back(m); };
  }
  std::vector<std::string> messages;
};

TEST_F(FieldReportsTest, ControlCharactersBecomeBlanks) {
  struct Case {
    std::string value;
    std::string expected;
  };
  // Each control character becomes one blank, so CR LF gives two and the length in characters is
  // kept. The literals are split after \x01 and \x85 because the C or B that follows is a hex
  // digit and would be read as part of the escape.
  const std::vector<Case> cases = {
      {"RUA A\r\nSALA 2", "|RUA A  SALA 2"},
      {"linha1\nlinha2", "|linha1 linha2"},
      {"A\rB", "|A B"},
      {"A\bB\x01" "C\x0B\x7F", "|A B C  "},
      {"A\xC2\x85" "B", "|A B"},  // U+0085, a C1 line break
      {"ÇÃO\tX", "|ÇÃO X"},
  };
  for (const auto& c : cases) EXPECT_EQ(txt.LFill(c.value), c.expected) << c.value;
  EXPECT_EQ(txt.RFill("A\nB", 4, ' '), "|A B ");
  txt.TrimString = true;
  // With TrimString on, the line break at the end disappears along with the blanks instead of
  // turning into two blanks.
  EXPECT_EQ(txt.LFill("  X\r\n"), "|X");
  // A line given whole, as a hook gives it, is cleaned too.
  EXPECT_EQ(txt.Add("|0450|1|a\r\nb"), 0);
  EXPECT_EQ(txt.Conteudo().back(), "|0450|1|a  b|");
  EXPECT_TRUE(messages.empty());
}

// Latin-1 is what the files are written in: a character beyond it is
// written "?" and reported with its field; accented letters pass.
TEST_F(FieldReportsTest, CharactersBeyondLatin1AreReported) {
  const taxfiles::TCampo nome{"0150", "NOME"};
  EXPECT_EQ(txt.LFill("JOSÉ AÇAÍ", 0, false, '0', &nome), "|JOSÉ AÇAÍ");
  EXPECT_TRUE(messages.empty());
  // The returned field keeps its characters, since the "?" belongs to the written file. Three
  // characters here are outside Latin-1, yet the field gives a single message; ó is inside it and
  // passes.
  EXPECT_EQ(txt.LFill("POSTO \u2603 \u0141\u00F3d\u017A", 0, false, '0', &nome), "|POSTO \u2603 \u0141\u00F3d\u017A");
  EXPECT_EQ(messages, (std::vector<std::string>{"Registro 0150, campo NOME: o texto \"POSTO \u2603 \u0141\u00F3d\u017A\" "
                                                "tem caracteres que o arquivo (Latin-1) não comporta, gravados como "
                                                "\"?\"."}));
}

TEST_F(FieldReportsTest, DelimiterInsideATextIsRemovedOrRefused) {
  const TCampo nome{"0150", "NOME"};
  txt.ReplaceDelimitador = true;
  // Only the delimiter goes, so the blanks on both sides of it remain and stand together.
  EXPECT_EQ(txt.LFill("POSTO | LOJA", 0, false, '0', &nome), "|POSTO  LOJA");
  // Removal comes before filling: A|B shrinks to AB, and one blank then brings it to 3.
  EXPECT_EQ(txt.RFill("A|B", 3, ' ', &nome), "|AB ");
  EXPECT_TRUE(messages.empty());
  txt.ReplaceDelimitador = false;
  // With replacement off the whole field is emptied, because a delimiter left in the text would
  // split it into two fields for a reader.
  EXPECT_EQ(txt.LFill("POSTO | LOJA", 0, false, '0', &nome), "|");
  EXPECT_EQ(txt.RFill("A|B", 3, ' ', &nome), "|");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "Registro 0150, campo NOME: o texto \"POSTO | LOJA\" contém o delimitador \"|\", que o arquivo não "
            "comporta; o campo foi deixado vazio.");
}

TEST_F(FieldReportsTest, AmountsThatAreNotNumbersAreRefused) {
  const TCampo valor{"C100", "VL_DOC"};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  txt.CurMascara = "#0.00";
  EXPECT_EQ(txt.LFill(nan, 0, 2, false, '0', "", &valor), "|");
  EXPECT_EQ(txt.LFill(-inf, 0, 2, false, '0', "", &valor), "|");
  EXPECT_EQ(txt.DFill(inf, 2, false, &valor), "|");
  EXPECT_EQ(txt.VLFill(rtl::Variant(nan), 0, 2, '0', "", &valor), "|");
  EXPECT_EQ(txt.VDFill(rtl::Variant(inf), 2, &valor), "|");
  txt.CurMascara = "#";
  // The path without decimals in the mask refuses the value too, and the field stays empty rather
  // than being filled to 6 with zeros.
  EXPECT_EQ(txt.LFill(nan, 6, 2, false, '0', "", &valor), "|");
  ASSERT_EQ(messages.size(), 6u);
  EXPECT_EQ(messages[0], "Registro C100, campo VL_DOC: o valor não é um número (NAN); o campo foi deixado vazio.");
  // This message comes from the -inf call: the sign is not shown.
  EXPECT_EQ(messages[1], "Registro C100, campo VL_DOC: o valor não é um número (INF); o campo foi deixado vazio.");
}

TEST_F(FieldReportsTest, ValuesLongerThanTheirFieldAreReportedNeverCut) {
  const TCampo municipio{"0000", "COD_MUN"};
  EXPECT_EQ(txt.LFill(std::int64_t{35503080}, 7, false, '0', &municipio), "|35503080");
  EXPECT_EQ(txt.LFill("35503080", 7, false, '0', &municipio), "|35503080");
  EXPECT_EQ(txt.LFill("ÇÃOX", 3), "|ÇÃOX");
  EXPECT_EQ(txt.RFill("ABCDE", 3, ' '), "|ABCDE");
  txt.CurMascara = "#";
  // Two implied decimals turn 1234.5 into 123450, six digits for five positions. It is the scaled
  // text that is measured, not the number given.
  EXPECT_EQ(txt.LFill(1234.5, 5, 2, false, '0', "", &municipio), "|123450");
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0],
            "Registro 0000, campo COD_MUN: o valor \"35503080\" não cabe nas 7 posições do campo e foi mantido "
            "inteiro.");
  // No TCampo was passed for this value, so the message starts without the record and field names.
  // The length is counted in characters, 4 against 3.
  EXPECT_EQ(messages[2], "o valor \"ÇÃOX\" não cabe nas 3 posições do campo e foi mantido inteiro.");
}

TEST_F(FieldReportsTest, RequiredAndLongestTextOfTheLayout) {
  // The third member marks the field as required and the fourth is the longest text allowed, in
  // characters; data leaves the fourth out.
  const TCampo codigo{"0150", "COD_PART", true, 5};
  const TCampo data{"0175", "DT_ALT", true};
  EXPECT_EQ(txt.LFill("", 0, false, '0', &codigo), "|");
  // Being allowed to be empty by nulo does not silence the report of a required field. A zero
  // integer or a zero date written as empty counts as not informed as well.
  EXPECT_EQ(txt.LFill("", 0, true, '0', &codigo), "|");
  EXPECT_EQ(txt.LFill(std::int64_t{0}, 0, true, '0', &codigo), "|");
  EXPECT_EQ(txt.LFill(rtl::TDateTime(0.0), "ddmmyyyy", true, &data), "|");
  EXPECT_EQ(txt.LFill("ÁÉÍÓÚ", 0, false, '0', &codigo), "|ÁÉÍÓÚ");  // five characters fit
  // Six characters against a limit of 5 are reported, but the text is written whole.
  EXPECT_EQ(txt.LFill("ABCDEF", 0, false, '0', &codigo), "|ABCDEF");
  txt.TrimString = true;
  EXPECT_EQ(txt.LFill("  ", 0, false, '0', &codigo), "|");  // blank is empty once trimmed
  const std::vector<std::string> expected = {
      "Registro 0150, campo COD_PART: campo obrigatório não informado.",
      "Registro 0150, campo COD_PART: campo obrigatório não informado.",
      "Registro 0150, campo COD_PART: campo obrigatório não informado.",
      "Registro 0175, campo DT_ALT: campo obrigatório não informado.",
      "Registro 0150, campo COD_PART: o texto tem 6 caracteres, mais que os 5 do leiaute.",
      "Registro 0150, campo COD_PART: campo obrigatório não informado.",
  };
  EXPECT_EQ(messages, expected);
}

TEST_F(FiscTXTClassTest, TrimStringTrimsFieldsAndLines) {
  txt.TrimString = true;
  EXPECT_EQ(txt.LFill("  X \t"), "|X");
  EXPECT_EQ(txt.RFill(" AB ", 4, ' '), "|AB  ");
  // A line of blanks is empty after trimming, so nothing is stored and the result is -1.
  EXPECT_EQ(txt.Add("  "), -1);
  // Trimming happens before the closing delimiter is added; otherwise the blanks would end up
  // inside the line, before the last "|".
  EXPECT_EQ(txt.Add("  |X  "), 0);
  EXPECT_EQ(txt.Conteudo().back(), "|X|");
}

TEST_F(FiscTXTClassTest, RightFill) {
  EXPECT_EQ(txt.RFill("AB", 4, '?'), "|AB??");
  // Size 0 adds nothing at the end, yet the blank inside the text still takes the fill character.
  EXPECT_EQ(txt.RFill("A B", 0, '?'), "|A?B");
  EXPECT_EQ(txt.RFill("AB", 4, ' '), "|AB  ");
}

TEST_F(FiscTXTClassTest, IntegerFields) {
  // For a zero, nulo decides between an empty field and a written 0.
  EXPECT_EQ(txt.LFill(std::int64_t{0}, 0, true), "|");
  EXPECT_EQ(txt.LFill(std::int64_t{0}, 0, false), "|0");
  EXPECT_EQ(txt.LFill(5, 3), "|005");
  EXPECT_EQ(txt.LFill(-5, 3), "|0-5");
}

TEST_F(FiscTXTClassTest, NumbersUnderAMask) {
  txt.CurMascara = "#0.00";
  EXPECT_EQ(txt.LFill(1234.567, 0, 2), "|1234,57");
  EXPECT_EQ(txt.LFill(0.0, 0, 2, false), "|0,00");
  EXPECT_EQ(txt.LFill(0.0, 0, 2, true), "|");
  EXPECT_EQ(txt.LFill(1234.567, 0, 5), "|1234,57");  // the mask decides, not Decimal
  EXPECT_EQ(txt.LFill(-2.0, 0, 2), "|-2,00");
  EXPECT_EQ(txt.LFill(0.004, 0, 2), "|0,00");
  // The result has eight characters against a size of 9 and gets no leading zero: under a mask
  // with decimals the size does not fill. The mask passed here also wins over CurMascara.
  EXPECT_EQ(txt.LFill(1234.5, 9, 2, false, '0', "#0.000"), "|1234,500");
  // More decimals than money holds are not lost on the way.
  EXPECT_EQ(txt.LFill(1.234567, 0, 2, false, '0', "#0.00000"), "|1,23457");
  EXPECT_EQ(txt.LFill(0.000001, 0, 2, false, '0', "#0.000000"), "|0,000001");
}

TEST_F(FiscTXTClassTest, NumbersWithoutAMaskHaveImpliedDecimals) {
  txt.CurMascara = "#";
  EXPECT_EQ(txt.LFill(12.5, 0, 2), "|1250");
  // With nulo false a zero stands for the missing whole part, 050; with nulo true the same value
  // gives 50.
  EXPECT_EQ(txt.LFill(0.5, 0, 2), "|050");
  EXPECT_EQ(txt.LFill(0.5, 0, 2, true), "|50");
  // 0.004 at two decimals rounds to zero units, so it is treated as a zero and nulo empties the
  // field.
  EXPECT_EQ(txt.LFill(0.004, 0, 2, true), "|");
  EXPECT_EQ(txt.LFill(12.5, 6, 2), "|001250");
  EXPECT_EQ(txt.LFill(7.6, 3, 0), "|008");
  // An empty mask behaves like "#": the decimals are implied and no comma is written.
  txt.CurMascara.clear();
  EXPECT_EQ(txt.LFill(12.5, 0, 2), "|1250");
}

TEST_F(FiscTXTClassTest, DecimalCommaFields) {
  // DFill takes its decimals from the argument, so this test sets no mask at all.
  EXPECT_EQ(txt.DFill(2.5, 2), "|2,50");
  EXPECT_EQ(txt.DFill(3.14159, 2), "|3,14");
  EXPECT_EQ(txt.DFill(0.0, 2, true), "|");
  EXPECT_EQ(txt.DFill(0.0, 2, false), "|0,00");
  EXPECT_EQ(txt.DFill(12.3456789, 6), "|12,345679");
  EXPECT_EQ(txt.DFill(42.0, 0), "|42");
}

TEST_F(FiscTXTClassTest, DateFields) {
  EXPECT_EQ(txt.LFill(rtl::TDateTime(0.0), "ddmmyyyy", true), "|");
  EXPECT_EQ(txt.LFill(rtl::TDateTime::EncodeDate(2024, 3, 1)), "|01032024");
  // Day zero of TDateTime is 30 December 1899. It stands for "no date" only when nulo is true;
  // otherwise it is written like other dates.
  EXPECT_EQ(txt.LFill(rtl::TDateTime(0.0), "ddmmyyyy", false), "|30121899");
}

// The fields are written by short paths of their own for the usual masks;
// they agree with the general formatting on every value they take.
TEST_F(FiscTXTClassTest, UsualAmountsAndDatesAgreeWithTheGeneralFormatting) {
  for (const char* mask : {"#0", "#0.0", "#0.00", "#0.000", "#0.0000"}) {
    txt.CurMascara = mask;
    // The values mix halves at several decimals, small negatives that round to zero, and large
    // amounts, where a short path would most easily differ in rounding or sign.
    for (double value : {0.0, 0.005, -0.005, 0.015, -0.004, 1.005, 2.675, -2.675, 12.5, 99.995, 1234.56789,
                         -1e10 / 3, 987654321.12345, 0.00005, -0.00005, 9e10}) {
      SCOPED_TRACE(std::string(mask) + " " + std::to_string(value));
      // The expected text goes through an integer with four decimals: 1234.56789 becomes 12345679,
      // which two decimals show as 1234,57.
      const double scaled = std::nearbyint(value * 1e4);
      std::string expected = "|";
      // The number of decimals is read from the length of the mask: "#0.00" has five characters
      // and gives 2, while "#0" gives -1, which is raised to 0.
      rtl::AppendScaled(expected, static_cast<std::int64_t>(scaled), 4, static_cast<int>(std::string(mask).size()) - 3 < 0
                                                                            ? 0
                                                                            : static_cast<int>(std::string(mask).size()) - 3,
                        ',');
      EXPECT_EQ(txt.LFill(value, 0, 2), expected);
    }
  }
  for (int decimals : {0, 1, 2, 3, 5, 6, 8}) {
    // Sums and quotients such as 0.1 + 0.2 and 7.0 / 3 have no exact binary form, and -0.0 checks
    // that the sign of a zero is handled alike on both sides.
    for (double value : {18.0, 12.5, -12.5, 0.25, 1.1, 0.1 + 0.2, 2.675, 1e-7, -3.0, 999999999.5, 1e9, 123.456789,
                         0.0, -0.0, 7.0 / 3}) {
      std::string expected = "|";
      rtl::AppendFixed(expected, value, decimals, ',');
      EXPECT_EQ(txt.DFill(value, decimals), expected) << value << " " << decimals;
    }
  }
  // The step is not a whole number, so the walk also meets different times of day, on both sides
  // of day zero and up to the end of the year 9999.
  for (double day = -600000; day < 2958465; day += 997.37) {
    const rtl::TDateTime value(day);
    EXPECT_EQ(txt.LFill(value, "ddmmyyyy", false), "|" + rtl::FormatDateTime("ddmmyyyy", value)) << day;
  }
  // Fractions a hair below the next midnight show whether both paths round to the same day, and
  // -1.5 covers a time on a negative day.
  for (double day : {45352.0, 45352.9999999, 45352.99999999999, -1.5, 2958465.0})
    EXPECT_EQ(txt.LFill(rtl::TDateTime(day), "ddmmyyyy", false), "|" + rtl::FormatDateTime("ddmmyyyy", rtl::TDateTime(day)))
        << day;
}

TEST_F(FiscTXTClassTest, VariantNumberFields) {
  txt.CurMascara = "#0.00";
  // An empty variant gives an empty field, not a zero.
  EXPECT_EQ(txt.VLFill(rtl::Variant()), "|");
  EXPECT_EQ(txt.VLFill(rtl::Variant(18)), "|18,00");
  EXPECT_EQ(txt.VLFill(rtl::Variant(rtl::Currency::FromDouble(1.5))), "|1,50");
  EXPECT_EQ(txt.VDFill(rtl::Variant()), "|");
  EXPECT_EQ(txt.VDFill(rtl::Variant(2.5), 3), "|2,500");
  try {
    // The type of the variant decides, not its content: "12" holds only digits and is still
    // refused. The exception is caught by hand so that its text can be compared.
    txt.VLFill(rtl::Variant("12"));
    FAIL() << "a text is not a number";
  } catch (const EFiscTXTClassErro& e) {
    EXPECT_STREQ(e.what(), "Parâmetro \"Value\" não possui um valor numérico.");
  }
}

TEST_F(FiscTXTClassTest, AddAppendsTheDelimiter) {
  EXPECT_EQ(txt.Add(""), -1);
  EXPECT_TRUE(txt.Conteudo().empty());
  // Add returns the position of the stored line, or -1 when nothing was stored.
  EXPECT_EQ(txt.Add("|X"), 0);
  EXPECT_EQ(txt.Add("|Y", false), 1);
  EXPECT_EQ(txt.Conteudo(), (std::vector<std::string>{"|X|", "|Y"}));
}

TEST_F(FiscTXTClassTest, BufferFlushesEveryLinhasBufferLines) {
  TempDir dir;
  txt.SetNomeArquivo(dir.File("a.txt"));
  txt.SetLinhasBuffer(2);
  txt.Add("|A");
  // One line is below the limit of 2, so the file does not exist yet. The second line triggers the
  // write and empties Conteudo.
  EXPECT_FALSE(std::filesystem::exists(txt.NomeArquivo()));
  txt.Add("|B");
  EXPECT_TRUE(txt.Conteudo().empty());
  EXPECT_EQ(ReadFile(txt.NomeArquivo()), "|A|\r\n|B|\r\n");
  txt.Add("|C");
  // The third line is again below the limit and stays in memory until WriteBuffer is called;
  // without this call it would be absent from the file.
  txt.WriteBuffer();
  EXPECT_EQ(ReadFile(txt.NomeArquivo()), "|A|\r\n|B|\r\n|C|\r\n");
}

TEST_F(FiscTXTClassTest, WithoutBufferTheCallerDecidesWhenToWrite) {
  TempDir dir;
  txt.SetNomeArquivo(dir.File("a.txt"));
  // A negative size is stored as 0, which turns automatic writing off.
  txt.SetLinhasBuffer(-3);
  EXPECT_EQ(txt.LinhasBuffer(), 0);
  for (int i = 0; i < 5; ++i) txt.Add("|L");
  EXPECT_FALSE(std::filesystem::exists(txt.NomeArquivo()));
  txt.WriteBuffer();
  EXPECT_EQ(txt.Conteudo().size(), 5u);  // kept: the caller clears them
  // Each line is |L| plus CR LF, five bytes, and there are five lines.
  EXPECT_EQ(ReadFile(txt.NomeArquivo()).size(), 5u * 5u);
}

TEST_F(FiscTXTClassTest, WriteBufferAppendsAndResetStartsAfresh) {
  TempDir dir;
  const auto file = dir.File("a.txt");
  WriteFile(file, "OLD\r\n");
  txt.SetNomeArquivo(file);
  txt.Add("|N");
  txt.WriteBuffer();
  EXPECT_EQ(ReadFile(file), "OLD\r\n|N|\r\n");
  // Reset drops the lines in memory and deletes the file, so the next write holds |M| alone.
  // Without it, WriteBuffer would add to what is already there, as the OLD line shows.
  txt.Reset();
  EXPECT_TRUE(txt.Conteudo().empty());
  EXPECT_FALSE(std::filesystem::exists(file));
  txt.Add("|M");
  txt.WriteBuffer();
  EXPECT_EQ(ReadFile(file), "|M|\r\n");
}

TEST_F(FiscTXTClassTest, AnEmptyBufferStillCreatesTheFile) {
  TempDir dir;
  txt.SetNomeArquivo(dir.File("empty.txt"));
  txt.WriteBuffer();
  EXPECT_EQ(ReadFile(txt.NomeArquivo()), "");
}

TEST_F(FiscTXTClassTest, AFileThatCannotBeResetRaises) {
  TempDir dir;
  // A folder with content cannot be deleted in place of the file.
  const auto blocked = dir.Path() / "blocked";
  std::filesystem::create_directory(blocked);
  WriteFile(blocked / "inside.txt", "x");
  txt.SetNomeArquivo(blocked.string());
  EXPECT_THROW(txt.Reset(), EFiscTXTClassErro);
}

TEST_F(FiscTXTClassTest, MissingFileNameRaises) {
  try {
    txt.WriteBuffer();
    FAIL();
  } catch (const EFiscTXTClassErro& e) {
    EXPECT_STREQ(e.what(), "\"NomeArquivo\" não especificado");
  }
  try {
    txt.LoadFromFile();
    FAIL();
  } catch (const EFiscTXTClassErro& e) {
    EXPECT_STREQ(e.what(), "\"Nome do Arquivo\" não especificado");
  }
  // With a buffer of one line each Add writes at once, so the missing name already raises here and
  // not at a later WriteBuffer.
  txt.SetLinhasBuffer(1);
  EXPECT_THROW(txt.Add("|X"), EFiscTXTClassErro);
}

TEST_F(FiscTXTClassTest, FileIsLatin1AndReadsBack) {
  TempDir dir;
  txt.SetNomeArquivo(dir.File("l1.txt"));
  txt.Add("|AÇÃO");
  txt.WriteBuffer();
  // Ç and Ã are two bytes each in memory as UTF-8 but one byte each in the file, C7 and C3.
  EXPECT_EQ(ReadFile(txt.NomeArquivo()), "|A\xC7\xC3O|\r\n");
  TFiscTXTClass other;
  other.SetNomeArquivo(txt.NomeArquivo());
  // Loading converts back to UTF-8 and drops the line ends, while the closing delimiter stays as
  // part of the line.
  other.LoadFromFile();
  EXPECT_EQ(other.Conteudo(), (std::vector<std::string>{"|AÇÃO|"}));
}

TEST_F(FiscTXTClassTest, ChecksReportOnlyFailuresAndOnlyToAHandler) {
  txt.Check(false, "silent");  // no handler: nothing happens
  std::vector<std::string> messages;
  txt.OnError = [&](const std::string& m) { messages.push_back(m); };
  txt.Check(true, "not reported");
  // The list fills the %s marks in order, the first with 123 and the second with X.
  txt.Check(false, "(0-0000) O CNPJ \"%s\" de %s", {"123", "X"});
  EXPECT_EQ(messages, (std::vector<std::string>{"(0-0000) O CNPJ \"123\" de X"}));
}

}  // namespace
}  // namespace taxfiles
