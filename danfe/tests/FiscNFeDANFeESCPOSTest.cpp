/*
 * Checks byte for byte what ImprimirRelatorio sends to an Epson-compatible printer, using a file
 * as the port. The fixture activates the printer and attaches it to the report; each test prints
 * and compares the file with a sequence put together from the constants below. The failure tests
 * deactivate the printer first and look at its buffer or at the next receipt.
 */
#include "danfe/escpos/FiscNFeDANFeESCPOS.h"

#include "platform/devices/FiscPosPrinter.h"
#include "platform/devices/PosPrinterException.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace danfe {
namespace {

using namespace std::string_literals;
using testing_support::ReadFile;
using testing_support::TempDir;

// Golden pieces of the bytes, CP850 on an Epson-compatible printer.
const std::string kPagina = "\x1Bt\x02"s;                          // job prefix
// The reset also drops the code page, so it is selected again before the default line spacing.
const std::string kZera = "\x1B@\x1Bt\x02\x1B\x32"s;              // </zera>
// The literal is split because "a" is a hex digit and would be read as part of the escape.
const std::string kCentro = "\x1B" "a\x01"s;                       // </ce>
// The 06 00 after the command is the length of what follows: six bytes, the two key codes among
// them.
const std::string kLogo = "\x1D(L\x06\x00\x30\x45\x20\x20\x01\x01"s;  // </logo>, key codes 32 32
// The s suffix keeps the final zero byte, which a plain C string would end at.
const std::string kEsquerda = "\x1B" "a\x00"s;                     // </ae>
const std::string kCorte = "\x1DV\x41\x00"s;                       // </corte>

class ImprimirRelatorioTest : public ::testing::Test {
protected:
  void SetUp() override {
    printer.Modelo = devices::TPosPrinterModelo::ppEscPosEpson;
    // The port is a file, so what was printed can be read back.
    printer.Porta = dir.File("recibo.prn");
    printer.LinhasEntreCupons = 4;
    printer.Ativar();
    danfe.SetPosPrinter(&printer);
  }
  std::string Impresso() const { return ReadFile(printer.Porta); }

  // Both accented characters take two bytes in UTF-8 and one in CP850: º becomes A7 and ã becomes
  // C6.
  const std::vector<std::string> linhas{"<n>PEDIDO Nº 12</n>", "Pão de queijo   2 x 3,50"};
  // The lines as printed: bold tag, accents in CP850, one line feed each.
  const std::string linhasBytes = "\x1B!\x08PEDIDO N\xA7 12\x1B!\x00\nP\xC6o de queijo   2 x 3,50\n"s;

  // Declared first and so destroyed last: the report goes before the printer it points to, and the
  // printer before its folder.
  TempDir dir;
  devices::TFiscPosPrinter printer;
  TFiscNFeDANFeESCPOS danfe;
};

TEST_F(ImprimirRelatorioTest, LogoAndCut) {
  danfe.ImprimirRelatorio(linhas, 1, true, true);
  EXPECT_EQ(Impresso(), kPagina + kZera + kCentro + kLogo + kEsquerda + "\n" + linhasBytes + kCorte + "\n");
  EXPECT_TRUE(printer.Buffer.empty());
}

TEST_F(ImprimirRelatorioTest, WithoutLogoTheResetIsFollowedByLeftAlignment) {
  danfe.ImprimirRelatorio(linhas, 1, true, false);
  // Leaving out the logo also leaves out the centring that precedes it.
  EXPECT_EQ(Impresso(), kPagina + kZera + kEsquerda + "\n" + linhasBytes + kCorte + "\n");
}

TEST_F(ImprimirRelatorioTest, WithoutCutTheLinesBetweenReceiptsAreFed) {
  danfe.ImprimirRelatorio(linhas, 1, false, true);
  // The 04 is LinhasEntreCupons from SetUp.
  EXPECT_EQ(Impresso(), kPagina + kZera + kCentro + kLogo + kEsquerda + "\n" + linhasBytes + "\x1B" "d\x04\n"s);
}

TEST_F(ImprimirRelatorioTest, TwoCopiesPrintTheTextTwice) {
  danfe.ImprimirRelatorio(linhas, 2, true, true);
  // The second copy repeats the whole job, including prefix and reset.
  const std::string via = kPagina + kZera + kCentro + kLogo + kEsquerda + "\n" + linhasBytes + kCorte + "\n";
  EXPECT_EQ(Impresso(), via + via);
}

TEST_F(ImprimirRelatorioTest, PrinterErrorReachesTheCallerWithTheReceiptBuffered) {
  printer.Desativar();
  EXPECT_THROW(danfe.ImprimirRelatorio({"A"}, 1, false, false), devices::EPosPrinterException);
  // The printer's error leaves the receipt in its buffer.
  EXPECT_EQ(printer.Buffer, (std::vector<std::string>{"</zera></ae>", "A", "</pular_linhas>"}));
}

TEST_F(ImprimirRelatorioTest, AReceiptThatFailedIsNotPrintedWithTheNextOne) {
  printer.Desativar();
  EXPECT_THROW(danfe.ImprimirRelatorio({"<n>RECIBO PERDIDO</n>"}, 1, true, true), devices::EPosPrinterException);
  printer.Ativar();
  // The lost receipt is still in the buffer at this point, so the new print has to discard it
  // first.
  danfe.ImprimirRelatorio(linhas, 1, true, true);
  EXPECT_EQ(Impresso(), kPagina + kZera + kCentro + kLogo + kEsquerda + "\n" + linhasBytes + kCorte + "\n");
  EXPECT_TRUE(printer.Buffer.empty());
}

TEST_F(ImprimirRelatorioTest, NoPrinterAttached) {
  TFiscNFeDANFeESCPOS semImpressora;
  try {
    semImpressora.ImprimirRelatorio(linhas);
    // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
    FAIL() << "no printer attached";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Componente PosPrinter não associado");
  }
}

}  // namespace
}  // namespace danfe
