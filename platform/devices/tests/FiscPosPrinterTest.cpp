/*
 * Drives TFiscPosPrinter from its Buffer to the bytes that reach a port, and checks the sizes and
 * lists it computes for its callers. Most printing tests activate the printer on a file in a
 * temporary folder, call Imprimir and read the file back. A derived fixture puts a fake `lp` first
 * in PATH to observe the spooler path, where a job exists only once its pipe is closed. Failure
 * cases also check that Buffer survives, so the caller can print again.
 */
#include "platform/devices/FiscPosPrinter.h"

#include "platform/devices/PosPrinterException.h"
#include "tests/TestSupport.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace devices {
namespace {

using namespace std::string_literals;
using testing_support::ReadFile;
using testing_support::TempDir;

class FiscPosPrinterTest : public ::testing::Test {
protected:
  void SetUp() override {
    printer.Modelo = TPosPrinterModelo::ppEscPosEpson;
    printer.Porta = dir.File("impressora.prn");
  }
  // The port writes straight to the descriptor, so the bytes can be read while the printer is
  // still active.
  std::string Impresso() const { return ReadFile(printer.Porta); }

  // Declared before printer so that it is destroyed after it: the port is closed while the folder
  // object still exists.
  TempDir dir;
  TFiscPosPrinter printer;
};

TEST_F(FiscPosPrinterTest, PrintsTheBufferToThePortAndEmptiesIt) {
  printer.Ativar();
  printer.Buffer = {"</zera></ce><n>PEDIDO</n>", "</ae>Café  R$ 5,00", "</corte>"};
  printer.Imprimir();
  EXPECT_TRUE(printer.Buffer.empty());
  // The first ESC t 2 is the job prefix and the second comes from </zera>, which selects the page
  // again after the reset. Lines are joined by LF, with none after the cut, and é becomes 82 in
  // CP850. The s suffix keeps the zero bytes, which would otherwise end the string.
  EXPECT_EQ(Impresso(),
            "\x1Bt\x02"
            "\x1B@\x1Bt\x02\x1B\x32\x1B" "a\x01\x1B!\x08PEDIDO\x1B!\x00\n"
            "\x1B" "a\x00" "Caf\x82  R$ 5,00\n"
            "\x1DV\x41\x00"s);
}

TEST_F(FiscPosPrinterTest, CopiesRepeatTheWholeJob) {
  printer.Ativar();
  printer.Buffer = {"<n>A</n>"};
  // The arguments after the text are final line feed, tag decoding, code page and copies. The code
  // page prefix is part of the job, so each copy starts with it.
  printer.Imprimir("", false, true, true, 2);
  const std::string umaVia = "\x1Bt\x02\x1B!\x08" "A\x1B!\x00"s;
  EXPECT_EQ(Impresso(), umaVia + umaVia);
}

TEST_F(FiscPosPrinterTest, NoCopiesSendsNothingButEmptiesTheBuffer) {
  printer.Ativar();
  printer.Buffer = {"A"};
  printer.Imprimir("", false, true, true, 0);
  EXPECT_TRUE(printer.Buffer.empty());
  // Activation has already created the file, so it exists and is empty.
  EXPECT_EQ(Impresso(), "");
}

TEST_F(FiscPosPrinterTest, TextAfterTheBufferAndFinalLineFeed) {
  printer.Ativar();
  printer.Buffer = {"A"};
  printer.Imprimir("B", true, true, false);
  // Without the code page argument there is no ESC t prefix, only the text and its line feeds.
  EXPECT_EQ(Impresso(), "A\nB\n");
}

TEST_F(FiscPosPrinterTest, InactivePrinterIsAnErrorAndKeepsTheBuffer) {
  printer.Buffer = {"A"};
  // With ControlePorta off, Imprimir does not open the port by itself; it throws before touching
  // Buffer.
  EXPECT_THROW(printer.Imprimir(), EPosPrinterException);
  EXPECT_EQ(printer.Buffer.size(), 1u);
}

TEST_F(FiscPosPrinterTest, PortControlOpensAndClosesThePortForEachPrint) {
  printer.ControlePorta = true;
  printer.Buffer = {"A"};
  printer.Imprimir("", false, false, false);
  EXPECT_FALSE(printer.Ativo());
  printer.Buffer = {"B"};
  printer.Imprimir("", false, false, false);
  // The port is opened anew for the second print, and the file holds both because files are opened
  // for appending.
  EXPECT_EQ(Impresso(), "AB");
}

TEST_F(FiscPosPrinterTest, PortThatCannotBeOpenedGivesTheReason) {
  // Opening can create the file but not its missing folders, so it fails.
  printer.Porta = dir.File("sem/pasta/impressora.prn");
  try {
    printer.Ativar();
    FAIL() << "Ativar should fail";
  } catch (const EPosPrinterException& e) {
    EXPECT_NE(std::string(e.what()).find("sem/pasta/impressora.prn"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(printer.Ativo());
}

TEST_F(FiscPosPrinterTest, UnprintableTagFailsBeforeAnyByteIsSent) {
  printer.Ativar();
  // The good line comes first on purpose: the whole buffer is translated before anything is
  // written, so not even "A" goes out.
  printer.Buffer = {"A", "<bmp>nao-existe.bmp</bmp>"};
  EXPECT_THROW(printer.Imprimir(), EPosPrinterException);
  EXPECT_EQ(printer.Buffer.size(), 2u);
  EXPECT_EQ(Impresso(), "");
}

// A stand-in for the system spooler that, like lp, sends its job only when its
// input ends and refuses an empty one.
class FiscPosPrinterSpoolerTest : public FiscPosPrinterTest {
protected:
  void SetUp() override {
    // The base fixture sets Porta to the print file, so it has to run before "lp:" replaces it
    // below.
    FiscPosPrinterTest::SetUp();
    testing_support::WriteFile(dir.File("lp"), "#!/bin/sh\ncat > '" + dir.File("entrada") + "'\n"
                                                 "[ -s '" + dir.File("entrada") + "' ] || exit 1\n"
                                                 "cat '" + dir.File("entrada") + "' >> '" + dir.File("job") + "'\n"
                                                 "echo job >> '" + dir.File("jobs") + "'\n");
    std::filesystem::permissions(dir.File("lp"), std::filesystem::perms::owner_all);
    // The port starts `lp` by searching PATH, so the folder goes in front to make the script win.
    // The old value stays behind it because the script itself needs cat.
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", (dir.Path().string() + ":" + oldPath_).c_str(), 1);
    printer.Porta = "lp:";
  }
  void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }
  std::string Arquivo(const std::string& nome) const {
    // A job that was never sent leaves no file, which reads here as empty text.
    return std::filesystem::exists(dir.File(nome)) ? ReadFile(dir.File(nome)) : "";
  }
  std::string oldPath_;
};

TEST_F(FiscPosPrinterSpoolerTest, EachPrintIsAJobOfItsOwnSentWhenThePrintEnds) {
  printer.Ativar();
  EXPECT_TRUE(printer.Ativo());
  printer.Buffer = {"A"};
  printer.Imprimir("", false, false, false);
  // The script acts only at end of input, so this holds only if Imprimir closed the pipe. Close
  // also waits for the process to exit, so the file is complete by now.
  EXPECT_EQ(Arquivo("job"), "A");
  printer.Buffer = {"B"};
  printer.Imprimir("", false, false, false);
  EXPECT_EQ(Arquivo("job"), "AB");
  EXPECT_EQ(Arquivo("jobs"), "job\njob\n");
  EXPECT_TRUE(printer.Ativo());
  // An open but unused pipe would make the script exit with 1 and Close throw, so the printer must
  // not be holding one between prints.
  EXPECT_NO_THROW(printer.Desativar());
  EXPECT_FALSE(printer.Ativo());
}

TEST_F(FiscPosPrinterSpoolerTest, ActivatingAgainWithoutPrintingSendsNoEmptyJob) {
  printer.Ativar();
  EXPECT_NO_THROW(printer.Ativar());
  EXPECT_NO_THROW(printer.Desativar());
  EXPECT_EQ(Arquivo("jobs"), "");
}

TEST_F(FiscPosPrinterSpoolerTest, ARefusedJobReachesTheCallerAndKeepsTheBuffer) {
  // This script reads all its input before failing, so writing succeeds and the refusal is seen
  // only in the exit status that Close checks.
  testing_support::WriteFile(dir.File("lp"), "#!/bin/sh\ncat > /dev/null\nexit 1\n");
  std::filesystem::permissions(dir.File("lp"), std::filesystem::perms::owner_all);
  printer.Ativar();
  printer.Buffer = {"A"};
  try {
    printer.Imprimir("", false, false, false);
    FAIL() << "the spooler refused the job";
  } catch (const EPosPrinterException& e) {
    EXPECT_STREQ(e.what(), "O spooler de impressão (lp) recusou o trabalho");
  }
  EXPECT_EQ(printer.Buffer, std::vector<std::string>{"A"});
}

TEST_F(FiscPosPrinterTest, ExternalModelIsRefused) {
  printer.Modelo = TPosPrinterModelo::ppExterno;
  EXPECT_THROW(printer.Ativar(), EPosPrinterException);
}

TEST_F(FiscPosPrinterTest, ColumnCountsFollowThePaper) {
  EXPECT_EQ(printer.ColunasFonteNormal(), 48);
  // Condensed fits 4/3 of the normal columns, rounded down: 48 gives 64, and 32 gives 42.67, hence
  // 42. Expanded fits half.
  EXPECT_EQ(printer.ColunasFonteCondensada(), 64);
  EXPECT_EQ(printer.ColunasFonteExpandida(), 24);
  printer.Colunas = 32;
  EXPECT_EQ(printer.ColunasFonteCondensada(), 42);
}

TEST_F(FiscPosPrinterTest, UnsupportedTagsByModel) {
  EXPECT_TRUE(printer.TagsNaoSuportadas().empty());
  printer.Modelo = TPosPrinterModelo::ppEscDaruma;
  EXPECT_EQ(printer.TagsNaoSuportadas(), std::vector<std::string>{"<mp>"});
  printer.Modelo = TPosPrinterModelo::ppTexto;
  EXPECT_NE(std::find(printer.TagsNaoSuportadas().begin(), printer.TagsNaoSuportadas().end(), "</corte>"),
            printer.TagsNaoSuportadas().end());
}

TEST_F(FiscPosPrinterTest, PageModeRegionTagIsReadBackByTheDriver) {
  const std::string tag = printer.ConfigurarRegiaoModoPagina(270, 0, 300, 325, 0);
  EXPECT_EQ(tag, "<mp_regiao>270,0,300,325,0</mp_regiao>");
  printer.Ativar();
  printer.Buffer = {"<mp>" + tag + "</mp>"};
  printer.Imprimir("", false, true, false);
  // The tag gives height before width, but ESC W takes width first: 325 is 45 01 and 300 is 2C 01,
  // low byte first, after left 270 as 0E 01. ESC T 0 sets the direction and the final 0C prints
  // the page.
  EXPECT_EQ(Impresso(), "\x1BL\x1BW\x0E\x01\x00\x00\x45\x01\x2C\x01\x1BT\x00\x0C"s);
}

TEST_F(FiscPosPrinterTest, TextHeightUsesTheLineSpacing) {
  // With no spacing set a line counts as 30 dots, so 10 lines give 300.
  EXPECT_EQ(printer.CalcularAlturaTexto(10), 300);
  printer.EspacoEntreLinhas = 24;
  EXPECT_EQ(printer.CalcularAlturaTexto(10), 240);
}

// The QR height is checked against an independent QR encoder at level M.
TEST_F(FiscPosPrinterTest, QrHeightMatchesTheSymbolSizeAtLevelM) {
  printer.ConfigQRCode.LarguraModulo = 3;
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  // Without a quiet zone, and with a requested size of 0, the width is the number of modules in
  // the symbol itself.
  writer.setMargin(0);
  writer.setEccLevel(4);  // the writer's scale 0-8: 3 and 4 are level M
  // The prefix has 33 characters, so 180 and 181 give 213 and 214 bytes, on either side of a
  // version limit: 57 modules (171 dots) against 61 (183). Its lowercase letters force byte mode.
  for (std::size_t tamanho : {10u, 14u, 15u, 100u, 180u, 181u, 400u}) {
    const std::string dados = "https://www.sefaz.example/nfce?p=" + std::string(tamanho, 'x');
    const int modulos = writer.encode(std::wstring(dados.begin(), dados.end()), 0, 0).width();
    EXPECT_EQ(printer.CalcularAlturaQRCodeAlfaNumM(dados), modulos * 3) << dados.size();
  }
  ZXing::MultiFormatWriter alfa(ZXing::BarcodeFormat::QRCode);
  alfa.setMargin(0);
  alfa.setEccLevel(4);
  // Capital letters alone use the denser alphanumeric mode. The pairs straddle version limits: 20
  // characters fit 21 modules (63 dots) and 21 need 25 (75 dots); 61 fit 29 and 62 need 33.
  for (std::size_t tamanho : {20u, 21u, 61u, 62u}) {
    const std::string dados(tamanho, 'A');
    const int modulos = alfa.encode(std::wstring(dados.begin(), dados.end()), 0, 0).width();
    EXPECT_EQ(printer.CalcularAlturaQRCodeAlfaNumM(dados), modulos * 3) << tamanho;
  }
}

TEST_F(FiscPosPrinterTest, LogoValidation) {
  EXPECT_TRUE(printer.ValidaLogoBmp("0110\n1001"));
  EXPECT_FALSE(printer.ValidaLogoBmp(""));
  // The file was never created, so a path alone does not make a logo valid.
  EXPECT_FALSE(printer.ValidaLogoBmp(dir.File("logo.bmp")));
}

TEST(PosPrinterModelsTest, IndexOfTheSettingsPicksTheModel) {
  // Valid indexes run from 0 to 13, and both neighbours of that range throw. Name list and enum
  // must keep the same order, since a reordered entry would select another model for a stored
  // index.
  EXPECT_EQ(NomesModelosPosPrinter().size(), 14u);
  EXPECT_EQ(ModeloPosPrinterDeIndice(0), TPosPrinterModelo::ppTexto);
  EXPECT_EQ(ModeloPosPrinterDeIndice(1), TPosPrinterModelo::ppEscPosEpson);
  EXPECT_EQ(ModeloPosPrinterDeIndice(13), TPosPrinterModelo::ppExterno);
  EXPECT_EQ(NomesModelosPosPrinter()[8], "ppEscPosStar");
  EXPECT_THROW(ModeloPosPrinterDeIndice(14), std::out_of_range);
  EXPECT_THROW(ModeloPosPrinterDeIndice(-1), std::out_of_range);
}

}  // namespace
}  // namespace devices
