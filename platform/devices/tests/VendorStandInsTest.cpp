/*
 * Checks two vendor-style printer interfaces and the cash-drawer helper by pointing them at a file
 * in a temporary folder and comparing its bytes. The Daruma object remembers a port name and its
 * print calls write to it directly, each text with its own code-page selection. The Bematech
 * object has a session instead: opening the port writes the reset and the page once, and later
 * calls add to it until the port is closed. Failures come back as return codes, with the reason
 * kept as text.
 */
#include "platform/devices/BematechMP2032.h"
#include "platform/devices/CashDrawer.h"
#include "platform/devices/DarumaFramework.h"
#include "platform/devices/tests/EscPosBytes.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace devices {
namespace {

using namespace std::string_literals;
using testing_support::ReadFile;
using testing_support::TempDir;

// GoogleTest builds a new fixture for each test, so every one starts with no port registered and
// an empty folder.
class DarumaTest : public ::testing::Test {
protected:
  std::string Porta() const { return dir.File("daruma.prn"); }
  TempDir dir;
  TDarumaFramework daruma;
};

TEST_F(DarumaTest, StatusFollowsThePort) {
  // With no port registered the status is the generic error. A path in a missing folder then reads
  // as switched off, and a writable one as ready, so a later registration replaces the earlier.
  EXPECT_EQ(daruma.rStatusImpressora_DUAL_DarumaFramework(), TDarumaFramework::kErroGenerico);
  daruma.regPortaComunicacao_DUAL_DarumaFramework(dir.File("sem/pasta.prn"));
  EXPECT_EQ(daruma.rStatusImpressora_DUAL_DarumaFramework(), TDarumaFramework::kDesligada);
  daruma.regPortaComunicacao_DUAL_DarumaFramework(Porta());
  EXPECT_EQ(daruma.rStatusImpressora_DUAL_DarumaFramework(), TDarumaFramework::kPronta);
}

// The receipt dispatch sends "A<l></l> B<l></l>", then the skip, then the cut.
TEST_F(DarumaTest, ReceiptWithSkipAndCut) {
  ASSERT_EQ(daruma.regPortaComunicacao_DUAL_DarumaFramework(Porta()), 1);
  // Length 0 stands for the whole text, and <l></l> gives one line feed.
  EXPECT_EQ(daruma.iImprimirTexto_DUAL_DarumaFramework("<n>Açaí</n><l></l> B<l></l>", 0), 1);
  EXPECT_EQ(daruma.iImprimirTexto_DUAL_DarumaFramework("<sl>3</sl>", 0), 1);
  EXPECT_EQ(daruma.iImprimirTexto_DUAL_DarumaFramework("<gui></gui>", 0), 1);
  // Three calls, three page selections: the text, three line feeds for <sl>3</sl>, and the cut for
  // <gui>. In the text ç is 0x87 and í is 0xA1.
  EXPECT_EQ(ReadFile(Porta()), kPagina + "\x1B!\x08" "A\x87" "a\xA1\x1B!\x00\n B\n"s + kPagina + "\n\n\n" + kPagina +
                                   "\x1DV\x41\x00"s);
}

TEST_F(DarumaTest, TagsItDoesNotKnowPrintAsTheyStand) {
  // The <sl> with a letter where the count belongs prints nothing, while <ce>, being unknown here,
  // stays in the text.
  EXPECT_EQ(daruma.Traduzir("<ce>x</ce><sl>a</sl><e>y</e>"), kPagina + "<ce>x</ce>\x1B!\x20y\x1B!\x00"s);
}

TEST_F(DarumaTest, LengthLimitsTheText) {
  daruma.regPortaComunicacao_DUAL_DarumaFramework(Porta());
  // The length counts characters of the text, so the page selection before them is not part of the
  // 3.
  daruma.iImprimirTexto_DUAL_DarumaFramework("ABCDEF", 3);
  EXPECT_EQ(ReadFile(Porta()), kPagina + "ABC");
}

TEST_F(DarumaTest, FailuresAreReturnedWithTheReason) {
  EXPECT_EQ(daruma.iImprimirTexto_DUAL_DarumaFramework("x", 0), TDarumaFramework::kErroGenerico);
  daruma.regPortaComunicacao_DUAL_DarumaFramework(dir.File("sem/pasta.prn"));
  EXPECT_EQ(daruma.iImprimirTexto_DUAL_DarumaFramework("x", 0), TDarumaFramework::kErroGenerico);
  EXPECT_NE(daruma.UltimoErro().find("sem/pasta.prn"), std::string::npos);
}

TEST_F(DarumaTest, DrawerPulse) {
  daruma.regPortaComunicacao_DUAL_DarumaFramework(Porta());
  EXPECT_EQ(daruma.iAcionarGaveta_DUAL_DarumaFramework(), 1);
  // The pulse goes out as a bare command, with no page selection before it.
  EXPECT_EQ(ReadFile(Porta()), "\x1B\x76\x8C"s);
}

class BematechTest : public ::testing::Test {
protected:
  std::string Porta() const { return dir.File("bematech.prn"); }
  TempDir dir;
  TBematechMP2032 bema;
};

TEST_F(BematechTest, ReceiptWithCut) {
  EXPECT_EQ(bema.ConfiguraModeloImpressora(7), 1);
  ASSERT_EQ(bema.IniciaPorta(Porta()), 1);
  // The CR is dropped, so the line ends in a single LF. Neither text repeats the page selection
  // made on opening.
  EXPECT_EQ(bema.BematechTX("<n>Pão</n>\r\n"), 1);
  EXPECT_EQ(bema.BematechTX("Total\n"), 1);
  // Argument 1 gives the full cut, 0x41; 0 gives the partial one, 0x42.
  EXPECT_EQ(bema.AcionaGuilhotina(1), 1);
  EXPECT_EQ(bema.FechaPorta(), 1);
  // Tags print as they stand; only the text is converted.
  EXPECT_EQ(ReadFile(Porta()), "\x1B@"s + kPagina + "<n>P\xC6o</n>\nTotal\n\x1DV\x41\x00"s);
}

TEST_F(BematechTest, NoGuillotineEndsWithLineFeeds) {
  ASSERT_EQ(bema.IniciaPorta(Porta()), 1);
  bema.BematechTX("A\n");
  bema.BematechTX(std::string(8, '\n'));
  bema.FechaPorta();
  EXPECT_EQ(ReadFile(Porta()), "\x1B@"s + kPagina + "A\n" + std::string(8, '\n'));
}

TEST_F(BematechTest, PartialCutAndRawCommand) {
  ASSERT_EQ(bema.IniciaPorta(Porta()), 1);
  EXPECT_EQ(bema.AcionaGuilhotina(0), 1);
  EXPECT_EQ(bema.ComandoTX(std::string(kPulsoGaveta), 3), 1);
  // Asking for five bytes of a two-byte command returns 0 and sends nothing, as the file's
  // contents below confirm.
  EXPECT_EQ(bema.ComandoTX("ab", 5), 0);
  bema.FechaPorta();
  EXPECT_EQ(ReadFile(Porta()), "\x1B@"s + kPagina + "\x1DV\x42\x00\x1B\x76\x8C"s);
}

TEST_F(BematechTest, FailuresReturnZero) {
  EXPECT_EQ(bema.ConfiguraModeloImpressora(42), 0);
  // The port isn't open yet, so there is nowhere to send the text.
  EXPECT_EQ(bema.BematechTX("x"), 0);
  EXPECT_EQ(bema.IniciaPorta(dir.File("sem/pasta.prn")), 0);
  EXPECT_NE(bema.UltimoErro().find("sem/pasta.prn"), std::string::npos);
}

TEST(CashDrawerTest, PulseIsWrittenAsOneTextLine) {
  TempDir dir;
  AbrirGavetaNaPorta(dir.File("gaveta.prn"));
  // Unlike the two interfaces above, this one ends the pulse with CR LF.
  EXPECT_EQ(ReadFile(dir.Path() / "gaveta.prn"), "\x1B\x76\x8C\r\n"s);
}

}  // namespace
}  // namespace devices
