/*
 * Checks, byte for byte, what tagged receipt text becomes for a given printer model. Most cases
 * are rows of one table run with the Epson settings; the tests after it change a setting or the
 * model, switch off tag or code-page handling, or expect an exception. Settings and translator are
 * built anew for each translation, so a style left open in one case can't reach another.
 */
#include "platform/devices/PosTagTranslator.h"

#include "platform/devices/PosPrinterException.h"
#include "platform/devices/tests/EscPosBytes.h"

#include <gtest/gtest.h>

#include <ostream>

namespace devices {
namespace {

using namespace std::string_literals;

TPosPrinterSettings Epson() {
  TPosPrinterSettings s;
  s.Modelo = TPosPrinterModelo::ppEscPosEpson;
  return s;
}

std::string Traduzir(const TPosPrinterSettings& s, std::string_view texto, bool tags = true, bool pagina = true) {
  return TPosTagTranslator(s).Traduzir(texto, tags, pagina);
}

struct TCasoTag {
  // Becomes part of the test's name, so it must be unique in the table and hold nothing but
  // letters, digits and underscores.
  const char* nome;
  std::string texto;
  std::string bytes;  // after the code-page prefix
};

// GoogleTest finds this by argument type, so a failed row is shown by its name instead of a dump
// of control bytes.
void PrintTo(const TCasoTag& c, std::ostream* os) { *os << c.nome; }

class TagBytesTest : public ::testing::TestWithParam<TCasoTag> {};

TEST_P(TagBytesTest, GivesTheEscPosBytes) {
  EXPECT_EQ(Traduzir(Epson(), GetParam().texto), kPagina + GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, TagBytesTest,
    ::testing::Values(
        TCasoTag{"Bold", "<n>Total</n>", "\x1B!\x08Total\x1B!\x00"s},
        TCasoTag{"BoldB", "<b>CAIXA</b>", "\x1B!\x08" "CAIXA\x1B!\x00"s},
        TCasoTag{"Centre", "</ce>Centro", "\x1B" "a\x01" "Centro"s},
        TCasoTag{"Left", "</ae>x", "\x1B" "a\x00x"s},
        TCasoTag{"Right", "</ad>x", "\x1B" "a\x02x"s},
        TCasoTag{"ExpandedBold", "<e><n>Valor</e></n>", "\x1B!\x20\x1B!\x28Valor\x1B!\x08\x1B!\x00"s},
        TCasoTag{"CondensedThenNormal", "<c>abc</fn>", "\x1B!\x01" "abc\x1B!\x00"s},
        TCasoTag{"CondensedOff", "<c><n>a</c>", "\x1B!\x01\x1B!\x09" "a\x1B!\x08"s},
        TCasoTag{"Reset", "</zera>", "\x1B@\x1Bt\x02\x1B\x32"s},
        TCasoTag{"Accents", "Ação nº 1ª", "A\x87\xC6o n\xA7 1\xA6"s},
        TCasoTag{"LineFeedTag", "a</lf>b", "a\nb"s},
        TCasoTag{"CrLfIsOneLineFeed", "a\r\nb", "a\nb"s},
        TCasoTag{"SingleLine", "</linha_simples>", std::string(48, '-')},
        TCasoTag{"SingleLineCondensed", "<c></linha_simples>", "\x1B!\x01"s + std::string(64, '-')},
        TCasoTag{"SingleLineExpanded", "<e></linha_simples>", "\x1B!\x20"s + std::string(24, '-')},
        TCasoTag{"StoredLogo", "</logo>", "\x1D(L\x06\x00\x30\x45\x20\x20\x01\x01"s},
        TCasoTag{"CutEndsTheLineFirst", "x</corte>", "x\n\x1DV\x41\x00"s},
        TCasoTag{"CutAtLineStart", "x\n</corte>", "x\n\x1DV\x41\x00"s},
        TCasoTag{"QrCode",
                 "<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error>"
                 "<qrcode_largura>4</qrcode_largura><qrcode>ABC</qrcode>",
                 "\x1D(k\x04\x00\x31\x41\x32\x00"
                 "\x1D(k\x03\x00\x31\x43\x04"
                 "\x1D(k\x03\x00\x31\x45\x30"
                 "\x1D(k\x06\x00\x31\x50\x30" "ABC"
                 "\x1D(k\x03\x00\x31\x51\x30"s},
        TCasoTag{"QrSettingsOutOfRangeAreClamped",
                 "<qrcode_tipo>1</qrcode_tipo><qrcode_error>9</qrcode_error>"
                 "<qrcode_largura>40</qrcode_largura><qrcode>1</qrcode>",
                 "\x1D(k\x04\x00\x31\x41\x31\x00"
                 "\x1D(k\x03\x00\x31\x43\x10"
                 "\x1D(k\x03\x00\x31\x45\x33"
                 "\x1D(k\x04\x00\x31\x50\x30" "1"
                 "\x1D(k\x03\x00\x31\x51\x30"s},
        TCasoTag{"AsciiArtPicture", "<bmp>10000001\n01</bmp>", "\x1Dv0\x00\x01\x00\x02\x00\x81\x40"s},
        TCasoTag{"PageMode", "<mp><mp_regiao>0,0,250,270,0</mp_regiao>X</mp>",
                 "\x1BL\x1BW\x00\x00\x00\x00\x0E\x01\xFA\x00\x1BT\x00X\x0C"s},
        TCasoTag{"TagsIgnoreCase", "<N>a</N>", "\x1B!\x08" "a\x1B!\x00"s},
        TCasoTag{"UnknownTagPrintsAsItStands", "<l></l>a < b", "<l></l>a < b"s},
        TCasoTag{"UnclosedContentTagPrintsAsItStands", "<qrcode>abc", "<qrcode>abc"s},
        // A printer command hidden in document text must not reach the printer.
        TCasoTag{"ControlBytesInTextAreDropped", "A\x1B@\x1DV\x00" "B"s, "A@VB"s}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(PosTagTranslatorTest, ResetUsesTheLineSpacingSetting) {
  TPosPrinterSettings s = Epson();
  s.EspacoEntreLinhas = 40;
  EXPECT_EQ(Traduzir(s, "</zera>"), kPagina + "\x1B@\x1Bt\x02\x1B\x33\x28"s);
}

TEST(PosTagTranslatorTest, CutSettingOffFeedsTheLinesBetweenReceipts) {
  TPosPrinterSettings s = Epson();
  s.CortaPapel = false;
  s.LinhasEntreCupons = 5;
  EXPECT_EQ(Traduzir(s, "x</corte>"), kPagina + "x\n\x1B" "d\x05"s);
  EXPECT_EQ(Traduzir(s, "</pular_linhas>"), kPagina + "\x1B" "d\x05"s);
}

TEST(PosTagTranslatorTest, CodePageFollowsTheSetting) {
  TPosPrinterSettings s = Epson();
  s.PaginaDeCodigo = TPosPaginaCodigo::pc860;
  // The page is chosen at the start and again after the reset. In this page ã is 0x84, where the
  // default one has 0xC6.
  EXPECT_EQ(Traduzir(s, "</zera>Ação"), "\x1Bt\x03\x1B@\x1Bt\x03\x1B\x32" "A\x87\x84o"s);
}

TEST(PosTagTranslatorTest, WithoutTagDecodingTextGoesAsItStands) {
  EXPECT_EQ(Traduzir(Epson(), "<n>ç\r\n", false, true), "<n>\x87\n"s);
  EXPECT_EQ(Traduzir(Epson(), "<n>ç", false, false), "<n>ç"s);
  // Without code-page conversion no page is selected and UTF-8 passes unchanged.
  EXPECT_EQ(Traduzir(Epson(), "<n>ç", true, false), "\x1B!\x08ç"s);
}

TEST(PosTagTranslatorTest, TextModelKeepsOnlyTextAndFeeds) {
  TPosPrinterSettings s;  // ppTexto
  s.LinhasEntreCupons = 2;
  // No command bytes and no page selection come out, yet ç is still converted. Of the three line
  // feeds, one ends the rule and two come from LinhasEntreCupons.
  EXPECT_EQ(Traduzir(s, "</zera></ce></logo><n>Total</n> ç</linha_simples></corte>"),
            "Total \x87"s + std::string(48, '-') + "\n\n\n");
  EXPECT_EQ(Traduzir(s, "<qrcode>http://x</qrcode><mp>a</mp><bmp>1</bmp>"), "http://xa");
}

TEST(PosTagTranslatorTest, PageModeIsLeftOutOnModelsWithoutIt) {
  TPosPrinterSettings s = Epson();
  s.Modelo = TPosPrinterModelo::ppEscBematech;
  EXPECT_EQ(Traduzir(s, "<mp><mp_regiao>0,0,250,270,0</mp_regiao>X</mp>"), kPagina + "X");
}

TEST(PosTagTranslatorTest, PictureThatCannotBeReadIsAnError) {
  EXPECT_THROW(Traduzir(Epson(), "<bmp>/nao/existe.bmp</bmp>"), EPosPrinterException);
}

TEST(PosTagTranslatorTest, QrTextLongerThanTheSymbolHoldsIsAnError) {
  // A QR symbol holds at most 7089 characters, and that for digits alone, so 7090 fit in no
  // version.
  EXPECT_THROW(Traduzir(Epson(), "<qrcode>" + std::string(7090, 'a') + "</qrcode>"), EPosPrinterException);
}

}  // namespace
}  // namespace devices
