// Receipt printing to each printer kind of the station.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/Exec.h"
#include "core/dm.h"
#include "platform/devices/PosPrinterException.h"
#include "platform/rtl/IniFile.h"
#include "tests/TestSupport.h"
#include "tests/MessageRecorder.h"

namespace {

using namespace std::string_literals;
using testing_support::ReadFile;

// Stands in for the system print spooler: like lp, it takes a job when its
// input ends and then appends it to a file of the test.
class SpoolerFalso {
public:
  // Writes a shell script named lp and puts its folder first in PATH, so a program looked up by
  // that name is this one. The script notes its arguments, reads its input to the end into one
  // file and only then appends that to the output. A job whose input is still open therefore shows
  // as called but has printed nothing.
  SpoolerFalso() {
    const std::string script = pasta_.File("lp");
    testing_support::WriteFile(script, "#!/bin/sh\necho \"$@\" >> \"" + pasta_.File("args") +
                                           "\"\ncat > \"" + pasta_.File("entrada") + "\"\ncat \"" +
                                           pasta_.File("entrada") + "\" >> \"" + Saida() + "\"\n");
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The old value is copied because setenv may invalidate the pointer from getenv. It also stays
    // behind the new folder in PATH, since the script itself needs cat.
    pathAntigo_ = path ? path : "";
    ::setenv("PATH", (pasta_.Path().string() + ":" + pathAntigo_).c_str(), 1);
  }
  // PATH belongs to the whole process, so it is put back for the tests that follow. This runs
  // before the member pasta_ removes the folder.
  ~SpoolerFalso() { ::setenv("PATH", pathAntigo_.c_str(), 1); }

  std::string Saida() const { return pasta_.File("impresso"); }
  bool Chamado() const { return std::filesystem::exists(pasta_.File("args")); }
  // An empty text means that lp was never started or that its job had no bytes; Chamado tells the
  // two apart.
  std::string Recebido() const { return Chamado() ? ReadFile(Saida()) : ""; }
  std::string Argumentos() const { return Chamado() ? ReadFile(pasta_.File("args")) : ""; }

private:
  testing_support::TempDir pasta_;
  std::string pathAntigo_;
};

// Uses a module without databases, whose vCaminho points to a temporary folder. Parametro only
// writes the settings file, so a test must call CarregaImpressora afterwards for the module to
// take the values.
class ImpressaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    modulo_ = std::make_unique<core::Tdm>();
    modulo_->vCaminho = pasta_.Path().string();  // params.ini of the test
  }

  void Parametro(const std::string& chave, const std::string& valor) {
    rtl::TIniFile params(modulo_->ArquivoParams());
    params.WriteString("CONFIG", chave, valor);
  }
  std::string Arquivo(const std::string& nome) const { return pasta_.File(nome); }
  // A file that was never created reads as empty, so a test can compare the bytes without checking
  // first.
  std::string Impresso(const std::string& nome) const {
    return std::filesystem::exists(Arquivo(nome)) ? ReadFile(Arquivo(nome)) : "";
  }
  core::Tdm& Modulo() { return *modulo_; }

  testing_support::TempDir pasta_;
  // Declared after pasta_ and so destroyed before it: the module is gone before the folder that
  // holds its port files.
  std::unique_ptr<core::Tdm> modulo_;
};

// A 40-column receipt as the counter screens build it.
std::vector<std::string> Recibo() {
  // The item line is 30 columns padded on the right and 10 padded on the left. "GASOLINA 10,000 L"
  // has 17 characters and "63,90" has 5, which leaves 18 blanks between them.
  return {
      "</ce><n>POSTO TRUMO</n>",
      "</ae>"s + std::string(39, '-'),
      core::TExec::AjustaDireita("GASOLINA 10,000 L", 30, ' ') + core::TExec::AjustaEsquerda("63,90", 10, ' '),
      "<e>TOTAL</e>",
      "Obrigado pela preferência!",
  };
}

TEST_F(ImpressaoTest, SettingsAndTheirDefaults) {
  Modulo().CarregaImpressora();
  EXPECT_EQ(Modulo().vModelo, 0);
  EXPECT_EQ(Modulo().vTipoBema, 0);
  EXPECT_EQ(Modulo().usagaveta, "N");
  EXPECT_EQ(Modulo().vPorta, "");
  EXPECT_EQ(Modulo().vTerminal, "");
  EXPECT_FALSE(Modulo().vNaoGuilhotina);

  Parametro("MODELO", "3");
  // Text that is not a number must read as 0 and not fail the load.
  Parametro("TIPOBEMA", "abc");
  Parametro("USAGAVETA", "S");
  Parametro("PORTA", Arquivo("bema.prn"));
  Parametro("TERMINAL", "CAIXA 01");
  Parametro("NAOGUILHOTINA", "S");
  Modulo().CarregaImpressora();
  EXPECT_EQ(Modulo().vModelo, 3);
  EXPECT_EQ(Modulo().vTipoBema, 0);
  EXPECT_EQ(Modulo().usagaveta, "S");
  EXPECT_EQ(Modulo().vPorta, Arquivo("bema.prn"));
  EXPECT_EQ(Modulo().vTerminal, "CAIXA 01");
  EXPECT_TRUE(Modulo().vNaoGuilhotina);
}

// Models 1 to 4 are the printing ones. Zero, 5, a negative number and a letter must all be silent.
// The port is set so that a kind chosen by mistake would leave a file behind.
TEST_F(ImpressaoTest, NoPrinterPrintsNothingAndSaysNothing) {
  SpoolerFalso spooler;
  testing_ui::MessageRecorder mensagens;
  for (const char* modelo : {"0", "5", "-1", "X"}) {
    SCOPED_TRACE(modelo);
    Parametro("MODELO", modelo);
    Parametro("PORTA", Arquivo("porta.prn"));
    Modulo().CarregaImpressora();
    Modulo().EnviarImpressao(Recibo());
  }
  core::Tdm semCarga;  // settings never loaded
  semCarga.EnviarImpressao(Recibo());
  EXPECT_TRUE(mensagens.Messages().empty());
  EXPECT_FALSE(spooler.Chamado());
  EXPECT_FALSE(std::filesystem::exists(Arquivo("porta.prn")));
}

// ---------------------------------------------------------------- ESC/POS

// Golden pieces, CP850 on an Epson-compatible printer.
const std::string kPagina = "\x1Bt\x02"s;                             // start of the job
// A reset takes the printer back to its default code page, so the page is selected again right
// after it.
const std::string kZera = "\x1B@\x1Bt\x02\x1B\x32"s;                  // reset, code page, spacing
// The literal is split because a hex escape takes in every hex digit that follows, and the letter
// a is one. Joined, "\x1Ba" would no longer be ESC and then a.
const std::string kCentro = "\x1B" "a\x01"s;
// The s suffix keeps the zero byte; built from a plain C string the command would end before it.
const std::string kEsquerda = "\x1B" "a\x00"s;
// The bytes 06 00 are the length of what follows, low byte first: 30 45 20 20 01 01 makes six. A
// change to those parameters has to change the length too.
const std::string kLogo = "\x1D(L\x06\x00\x30\x45\x20\x20\x01\x01"s;  // stored logo, key codes 32 32
// The byte after ESC ! is a set of bits: 0x08 is bold, 0x20 is double width, and 0 clears them
// all.
const std::string kNegrito = "\x1B!\x08"s;
const std::string kExpandido = "\x1B!\x20"s;
const std::string kNormal = "\x1B!\x00"s;
const std::string kCorte = "\x1DV\x41\x00"s;

// The logo goes out centred before the first line. Alignment lasts until the next alignment
// command, so the lines after the dashes need none, while bold and double width are closed on
// their own line. The "ê" is the single byte 0x88 in CP850.
const std::string kReciboBytes =
    kPagina + kZera + kCentro + kLogo + kEsquerda + "\n" +
    kCentro + kNegrito + "POSTO TRUMO" + kNormal + "\n" +
    kEsquerda + std::string(39, '-') + "\n" +
    "GASOLINA 10,000 L                  63,90\n" +
    kExpandido + "TOTAL" + kNormal + "\n" +
    "Obrigado pela prefer\x88ncia!\n" +
    kCorte + "\n";

// Only writes the settings and leaves the load to each test, so that a test can change a value
// first. NAOGUILHOTINA is "S" here, yet the expected bytes still end with the cut.
class ImpressaoFiscTest : public ImpressaoTest {
protected:
  void SetUp() override {
    ImpressaoTest::SetUp();
    Parametro("MODELO", "4");
    Parametro("IMPFISC", "1");  // ppEscPosEpson
    Parametro("PORTAFISC", Arquivo("escpos.prn"));
    Parametro("IMPESPCUPOM", "5");
    Parametro("NAOGUILHOTINA", "S");  // the ESC/POS kind always cuts
  }
};

TEST_F(ImpressaoFiscTest, ResetLogoTheTaggedLinesAndTheCut) {
  testing_ui::MessageRecorder mensagens;
  Modulo().CarregaImpressora();
  ASSERT_TRUE(mensagens.Messages().empty()) << mensagens.Messages()[0].text;

  Modulo().EnviarImpressao(Recibo());

  EXPECT_EQ(Impresso("escpos.prn"), kReciboBytes);
  // Lines left in the buffer would be printed again with the next receipt.
  EXPECT_TRUE(Modulo().FiscPosPrinter1.Buffer.empty());
}

// Each copy must be complete, with its own code page, reset, logo and cut, so two calls give
// exactly the same bytes twice.
TEST_F(ImpressaoFiscTest, EachCallPrintsOneCopy) {
  Modulo().CarregaImpressora();
  // The bleeding envelope's two copies are two calls.
  Modulo().EnviarImpressao(Recibo());
  Modulo().EnviarImpressao(Recibo());
  EXPECT_EQ(Impresso("escpos.prn"), kReciboBytes + kReciboBytes);
}

// The spooler prints a job only when its input ends, so each call has to close its job for the
// receipt to appear at once. Loading the settings again must neither repeat a receipt nor send an
// empty job.
TEST_F(ImpressaoFiscTest, OnTheSystemSpoolerEachReceiptIsSentWhenItIsPrinted) {
  SpoolerFalso spooler;
  Parametro("PORTAFISC", "lp:");
  testing_ui::MessageRecorder mensagens;
  Modulo().CarregaImpressora();
  Modulo().EnviarImpressao(Recibo());
  EXPECT_EQ(spooler.Recebido(), kReciboBytes);
  Modulo().EnviarImpressao(Recibo());
  EXPECT_EQ(spooler.Recebido(), kReciboBytes + kReciboBytes);
  Modulo().CarregaImpressora();  // a screen that loads the settings again
  EXPECT_TRUE(mensagens.Messages().empty());
  EXPECT_EQ(spooler.Recebido(), kReciboBytes + kReciboBytes);
}

// The folder does not exist, so the port cannot be opened. The load shows this as one message and
// goes on; the later print call throws to its caller.
TEST_F(ImpressaoFiscTest, AnActivationErrorIsShownAndPrintingThenFails) {
  Parametro("PORTAFISC", Arquivo("sem-pasta/escpos.prn"));
  testing_ui::MessageRecorder mensagens;
  Modulo().CarregaImpressora();
  ASSERT_EQ(mensagens.Messages().size(), 1u);
  // With position 0, rfind matches only at the start of the text, so the rest of the message is
  // left free.
  EXPECT_EQ(mensagens.Messages()[0].text.rfind("Erro ao Ativar impressora com Fisc Erro ao abrir a porta", 0), 0u)
      << mensagens.Messages()[0].text;
  EXPECT_EQ(mensagens.Messages()[0].title, "Erro");
  EXPECT_EQ(mensagens.Messages()[0].kind, core::MessError);

  EXPECT_THROW(Modulo().EnviarImpressao(Recibo()), devices::EPosPrinterException);
}

TEST_F(ImpressaoFiscTest, AModelOutsideTheListIsAnActivationError) {
  Parametro("IMPFISC", "14");
  testing_ui::MessageRecorder mensagens;
  Modulo().CarregaImpressora();
  ASSERT_EQ(mensagens.Messages().size(), 1u);
  EXPECT_EQ(mensagens.Messages()[0].text.rfind("Erro ao Ativar impressora com Fisc ", 0), 0u);
}

// ---------------------------------------------------------------- text device

TEST_F(ImpressaoTest, TextDeviceWritesTheLinesThenThirteenBlankLines) {
  SpoolerFalso spooler;
  Parametro("MODELO", "1");
  Parametro("PORTA", "COM1");  // not a parallel port: the default printer
  Modulo().CarregaImpressora();
  std::vector<std::string> linhas;
  for (int i = 1; i <= 10; ++i) linhas.push_back("<n>LINHA " + std::to_string(i) + " Ç</n>");

  Modulo().EnviarImpressao(linhas);

  // This kind does not interpret the tags: they come out as text, each line ends in CR LF, and "Ç"
  // becomes the CP850 byte 0x80.
  std::string esperado;
  for (int i = 1; i <= 10; ++i) esperado += "<n>LINHA " + std::to_string(i) + " \x80</n>\r\n";
  for (int i = 0; i < 13; ++i) esperado += "\r\n";
  EXPECT_EQ(spooler.Recebido(), esperado);
  // There is no -d argument, so lp chooses its default queue, and raw asks it to pass the bytes on
  // unfiltered.
  EXPECT_EQ(spooler.Argumentos(), "-s -o raw\n");  // the default queue
}

// Text from the database or a document cannot pose as a printer command; a
// line break inside a line still breaks it.
TEST_F(ImpressaoTest, TextDeviceDropsControlBytesOfTheText) {
  SpoolerFalso spooler;
  Parametro("MODELO", "1");
  Modulo().CarregaImpressora();

  // ESC, form feed and bell are dropped, but the "@" after ESC is ordinary text and stays. The two
  // UTF-8 bytes of "É" become 0x90 in CP850, and the CR LF inside the second line is kept.
  Modulo().EnviarImpressao({"CLIENTE \x1B@JOS\xC3\x89\x0C", "OBS: A\r\nB", "FIM\x07"});

  std::string esperado = "CLIENTE @JOS\x90\r\nOBS: A\r\nB\r\nFIM\r\n";
  for (int i = 0; i < 13; ++i) esperado += "\r\n";
  EXPECT_EQ(spooler.Recebido(), esperado);
}

// Both outcomes are accepted: a machine with /dev/lp0 may print, any other must throw an error
// that names the device or the port. What must hold in either case is that the default printer's
// spooler is not called.
TEST_F(ImpressaoTest, TextDeviceOnAParallelPortOrAShareWritesThereNotToTheDefaultPrinter) {
  SpoolerFalso spooler;
  Parametro("MODELO", "1");
  for (const std::string porta : {"lpt1", "\\\\servidor\\impressora"}) {
    SCOPED_TRACE(porta);
    Parametro("PORTA", porta);
    Modulo().CarregaImpressora();
    try {
      Modulo().EnviarImpressao(Recibo());
      // A machine with a parallel printer prints on it.
      EXPECT_TRUE(std::filesystem::exists("/dev/lp0"));
    } catch (const devices::EPosPrinterException& e) {
      const std::string motivo = e.what();
      EXPECT_TRUE(motivo.find("/dev/lp0") != std::string::npos || motivo.find(porta) != std::string::npos)
          << motivo;
    }
  }
  EXPECT_FALSE(spooler.Chamado());
}

// ---------------------------------------------------------------- Daruma

class ImpressaoDarumaTest : public ImpressaoTest {
protected:
  void SetUp() override {
    ImpressaoTest::SetUp();
    Parametro("MODELO", "2");
    Parametro("PORTA", Arquivo("daruma.prn"));
  }
};

TEST_F(ImpressaoDarumaTest, LinesJoinedWithLineTagsThenSkipAndCut) {
  testing_ui::MessageRecorder mensagens;
  Modulo().CarregaImpressora();
  // The code page is selected at the start of each of the three jobs. The blank that joins the
  // lines comes after the line feed, so the second line begins with it.
  Modulo().EnviarImpressao({"A", "<n>B</n>"});
  EXPECT_TRUE(mensagens.Messages().empty());
  // "A<l></l> <n>B</n><l></l>", then "<sl>3</sl>", then "<gui></gui>": one job each.
  EXPECT_EQ(Impresso("daruma.prn"), "\x1Bt\x02" "A\n " "\x1B!\x08" "B" "\x1B!\x00" "\n"s +
                                        "\x1Bt\x02\n\n\n"s + "\x1Bt\x02\x1DV\x41\x00"s);
}

// The setting drops only the cut job; the three line feeds still go out as a job of their own.
TEST_F(ImpressaoDarumaTest, WithoutGuillotineOnlyTheBlankLines) {
  Parametro("NAOGUILHOTINA", "S");
  Modulo().CarregaImpressora();
  Modulo().EnviarImpressao({"A", "B"});
  EXPECT_EQ(Impresso("daruma.prn"), "\x1Bt\x02" "A\n B\n"s + "\x1Bt\x02\n\n\n"s);
}

// The missing folder gives code 0 and the empty port -27. Each is one message and no exception,
// unlike the ESC/POS kind. The recorder is created anew for each case so that the count starts at
// zero.
TEST_F(ImpressaoDarumaTest, APrinterThatIsNotReadyIsReportedAndPrintsNothing) {
  struct Caso {
    std::string porta, mensagem;
  };
  for (const Caso& caso : std::vector<Caso>{{Arquivo("sem-pasta/daruma.prn"), "[0] - Impressora desligada"},
                                            {"", "[-27] - Erro generico"}}) {
    SCOPED_TRACE(caso.mensagem);
    Parametro("PORTA", caso.porta);
    testing_ui::MessageRecorder mensagens;
    Modulo().CarregaImpressora();
    Modulo().EnviarImpressao({"A"});
    ASSERT_EQ(mensagens.Messages().size(), 1u);
    EXPECT_EQ(mensagens.Messages()[0].text, caso.mensagem);
    EXPECT_EQ(mensagens.Messages()[0].title, "Daruma DLL Framework");
  }
  // Trying the port must not create its folder.
  EXPECT_FALSE(std::filesystem::exists(Arquivo("sem-pasta")));
}

// ---------------------------------------------------------------- Bematech

class ImpressaoBematechTest : public ImpressaoTest {
protected:
  void SetUp() override {
    ImpressaoTest::SetUp();
    Parametro("MODELO", "3");
    Parametro("TIPOBEMA", "7");
    Parametro("PORTA", Arquivo("bema.prn"));
  }
};

// The tags are printed as plain text here, and "ã" is the CP850 byte 0xC6. TIPOBEMA "7" must reach
// the device as its model.
TEST_F(ImpressaoBematechTest, LinesAsTheyStandThenAFullCut) {
  Modulo().CarregaImpressora();
  EXPECT_EQ(Modulo().BematechMP2032.Modelo(), 7);
  Modulo().EnviarImpressao({"<n>A</n>", "Pão"});
  EXPECT_EQ(Impresso("bema.prn"), "\x1B@\x1Bt\x02" "<n>A</n>\nP\xC6o\n" "\x1DV\x41\x00"s);
}

// The eight line feeds take the place of the cut and come on top of the one that ends the line,
// nine in a row.
TEST_F(ImpressaoBematechTest, WithoutGuillotineEightLineFeeds) {
  Parametro("NAOGUILHOTINA", "S");
  Modulo().CarregaImpressora();
  Modulo().EnviarImpressao({"A"});
  EXPECT_EQ(Impresso("bema.prn"), "\x1B@\x1Bt\x02" "A\n"s + std::string(8, '\n'));
}

// The load and the print call together must give exactly one message, and the print call must
// return without throwing.
TEST_F(ImpressaoBematechTest, APortThatCannotBeOpenedIsReported) {
  Parametro("PORTA", Arquivo("sem-pasta/bema.prn"));
  testing_ui::MessageRecorder mensagens;
  Modulo().CarregaImpressora();
  Modulo().EnviarImpressao({"A"});
  ASSERT_EQ(mensagens.Messages().size(), 1u);
  EXPECT_EQ(mensagens.Messages()[0].text, "Erro de conexão");
  EXPECT_EQ(mensagens.Messages()[0].title, "Erro!");
}

}  // namespace
