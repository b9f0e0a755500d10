// The NFC-e, event and voiding receipts: byte for byte against golden files
// of an Epson-compatible printer, and their contents through the text printer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "danfe/escpos/FiscNFeDANFeESCPOS.h"
#include "danfe/tests/DanfeTeste.h"
#include "platform/devices/FiscPosPrinter.h"
#include "platform/devices/PosPrinterException.h"
#include "platform/rtl/Strings.h"
#include "tests/TestSupport.h"

namespace danfe {
namespace {

using namespace danfe_teste;
using testing_support::ReadFile;
using testing_support::TempDir;

// Whether any font selection (ESC !) turns the condensed font B on.
bool FonteCondensada(const std::string& bytes) {
  // The mode byte follows the two bytes of the command, and its bit 0 selects font B. The bound on
  // i + 2 stops at a command cut off by the end of the data, which has no mode byte to read.
  for (std::size_t i = bytes.find("\x1B!"); i != std::string::npos && i + 2 < bytes.size(); i = bytes.find("\x1B!", i + 1))
    if (bytes[i + 2] & 0x01) return true;
  return false;
}

// Googletest builds a new fixture for each test, so changes to the note or the settings do not
// leak into the next one. Members are destroyed in reverse order: danfe, which was given pointers
// to componente and printer, goes before them, and the temporary folder goes last.
class ReciboTest : public ::testing::Test {
protected:
  void SetUp() override {
    PreencherNFCe(nota);
    danfe.Sistema = "TrumoADM";
    danfe.SetPosPrinter(&printer);
    danfe.FiscNFe(&componente);
    Impressora(devices::TPosPrinterModelo::ppTexto);
  }
  // Moves the printer to a new, numbered output file, so that Texto and Bytes read just what was
  // printed since this call. The settings are changed while the printer is inactive. The text
  // model uses code page 1252 because Texto converts the file back from Latin-1; the Epson model
  // uses 850. A test that wants another port must set it after this call.
  void Impressora(devices::TPosPrinterModelo modelo) {
    printer.Desativar();
    printer.Modelo = modelo;
    printer.PaginaDeCodigo = modelo == devices::TPosPrinterModelo::ppTexto ? devices::TPosPaginaCodigo::pc1252
                                                                          : devices::TPosPaginaCodigo::pc850;
    printer.Porta = dir.File("recibo" + std::to_string(++arquivos) + ".prn");
    printer.LinhasEntreCupons = 3;
  }
  // What the text printer received, back in UTF-8.
  std::string Texto() const { return rtl::Latin1ToUtf8(ReadFile(printer.Porta)); }
  std::string Bytes() const { return ReadFile(printer.Porta); }

  // Compares with the golden file; TRUMO_GOLDEN_UPDATE=1 writes it instead.
  void ConfereGolden(const std::string& nome) {
    const auto arquivo = testing_support::SourceDir() / "danfe/tests/golden" / nome;
    // The variable counts as set whatever its value, even 0. The file is rewritten before the
    // comparison, which then matches what was just written, so check the changed golden file by
    // eye before keeping it.
    if (std::getenv("TRUMO_GOLDEN_UPDATE")) testing_support::WriteFile(arquivo, Bytes());
    EXPECT_EQ(Bytes(), ReadFile(arquivo)) << nome;
  }

  TempDir dir;
  int arquivos = 0;
  devices::TFiscPosPrinter printer;
  TComponenteNFeTeste componente;
  TFiscNFeDANFeESCPOS danfe;
  nfe::TNFe nota;
};

// Prints four receipts in turn, with a call to Impressora before each so that one golden file
// holds one receipt. The steps depend on their order: the event created for the cancelled receipt
// is filled again as a correction letter, which keeps a single event in the list.
TEST_F(ReciboTest, GoldenReceipts) {
  Impressora(devices::TPosPrinterModelo::ppEscPosEpson);
  danfe.ImprimirDANFE(&nota);
  ConfereGolden("nfce.prn");

  componente.Eventos = std::make_unique<nfe::TEventoNFe>();
  Cancelamento(componente.Eventos->Evento.New(), nota);
  Impressora(devices::TPosPrinterModelo::ppEscPosEpson);
  danfe.ImprimirDANFECancelado(&nota);
  ConfereGolden("nfce-cancelada.prn");

  CartaCorrecao(componente.Eventos->Evento.Items(0), nota);
  Impressora(devices::TPosPrinterModelo::ppEscPosEpson);
  danfe.ImprimirEVENTO(&nota);
  ConfereGolden("evento-cce.prn");

  componente.Inutilizacao = Inutilizacao();
  Impressora(devices::TPosPrinterModelo::ppEscPosEpson);
  // Must come after Impressora, which deactivates the printer.
  printer.Ativar();
  danfe.ImprimirINUTILIZACAO(&nota);
  ConfereGolden("inutilizacao.prn");
}

TEST_F(ReciboTest, FullReceiptContents) {
  // The note totals 58.90, so paying 60 leaves 1.10 of change.
  nota.pag.Items(0).vPag = Cur(60);
  nota.pag.vTroco = Cur(1.10);
  danfe.vTroco = Cur(9);  // the note's change wins
  danfe.ImprimirDANFE(&nota);
  const std::string t = Texto();
  for (const char* parte : {"CNPJ: 11.222.333/0001-81 POSTO TRUMO LTDA", "Documento Auxiliar da Nota Fiscal",
                            "001 1 GASOLINA COMUM", "Qtde. total de itens", "Cartão de Crédito Visa",
                            "Troco R$", "1,10", "CONSUMIDOR - CPF 529.982.247-25", "NFC-e nº 000004567 Série 002",
                            "Protocolo de Autorização:", "135240000012345", "https://nfce.fazenda.sp.gov.br/qrcode?p=",
                            "TrumoADM"})
    EXPECT_NE(t.find(parte), std::string::npos) << parte << "\n" << t;
  // The 9 set on danfe must not show. The search matches the end of longer amounts too, so a
  // sample value such as 39,00 would also fail here.
  EXPECT_EQ(t.find("9,00"), std::string::npos);
  EXPECT_EQ(t.find("Via Empresa"), std::string::npos);  // it has a protocol
  // The key in blocks of four under the consultation address.
  EXPECT_NE(t.find(nfe::FormatarChaveAcessoEmBlocos(rtl::OnlyDigits(nota.infNFe.ID)).substr(0, 14)), std::string::npos);
  // Nothing may stay behind in the buffer, or it would come out with the next receipt.
  EXPECT_TRUE(printer.Buffer.empty());
  EXPECT_EQ(componente.PerguntasQRCode, 1);  // the note carries no QR text
}

TEST_F(ReciboTest, StoredQrTextIsPrintedAsItIs) {
  nota.infNFeSupl.qrCode = "https://qr.exemplo/?p=GRAVADO";
  danfe.ImprimirDANFE(&nota);
  EXPECT_NE(Texto().find("https://qr.exemplo/?p=GRAVADO"), std::string::npos);
  // With a stored text the component is not asked to build one; the test above, without it, counts
  // one question.
  EXPECT_EQ(componente.PerguntasQRCode, 0);
}

TEST_F(ReciboTest, SummaryHasNoItemsButKeepsTheCount) {
  danfe.ImprimirDANFEResumido(&nota);
  const std::string t = Texto();
  EXPECT_EQ(t.find("GASOLINA"), std::string::npos);
  EXPECT_EQ(t.find("Descrição"), std::string::npos);
  EXPECT_NE(t.find("Qtde. total de itens"), std::string::npos);
  // The setting still stands after the summary, so a full receipt printed next keeps its items.
  EXPECT_TRUE(danfe.ImprimeItens);
}

TEST_F(ReciboTest, HomologationNoticeTwiceAndCopyWithoutProtocol) {
  nota.Ide.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
  // Without a protocol the receipt names whose copy it is, and ViaConsumidor picks the consumer's.
  // With a protocol the line is absent, as FullReceiptContents checks.
  nota.ProcNFe.nProt.clear();
  danfe.ViaConsumidor = true;
  danfe.ImprimirDANFE(&nota);
  const std::string t = Texto();
  const std::string aviso = "SEM VALOR FISCAL";
  const auto primeiro = t.find(aviso);
  ASSERT_NE(primeiro, std::string::npos);
  EXPECT_NE(t.find(aviso, primeiro + 1), std::string::npos);
  const auto via = t.find("Via ");  // the line wraps before "Consumidor"
  ASSERT_NE(via, std::string::npos);
  // The offset skips the four characters of "Via ". The twelve after it leave room for a line
  // break of up to two characters before the ten letters of the word, and Trim removes that break.
  EXPECT_EQ(rtl::Trim(t.substr(via + 4, 12)).substr(0, 10), "Consumidor");
}

TEST_F(ReciboTest, OneLineItemFillsTheColumns) {
  printer.Colunas = 36;  // 48 condensed columns
  danfe.ImprimeEmUmaLinha(true);
  nota.Det.Items(0).Prod.cProd = "123";
  nota.Det.Items(0).Prod.uCom = "UN";
  nota.Det.Items(0).Prod.qCom = Cur(1);
  nota.Det.Items(0).Prod.vUnCom = 10;
  nota.Det.Items(0).Prod.vProd = Cur(10);
  danfe.ImprimirDANFE(&nota);
  const std::string t = Texto();
  const auto inicio = t.find("001 123 GASOLINA");
  ASSERT_NE(inicio, std::string::npos) << t;
  const std::string linha = t.substr(inicio, t.find('\n', inicio) - inicio);
  // Length is counted in characters, after dropping a carriage return or blanks at the end. The
  // sum is 8 for the two codes, 14 for the name, 8 blanks and 18 for quantity, price and total:
  // 48.
  EXPECT_EQ(rtl::Utf8Length(rtl::TrimRight(linha)), 48u) << linha;
  EXPECT_NE(linha.find("GASOLINA COMUM        1 UN X 10,00 10,00"), std::string::npos) << linha;
}

TEST_F(ReciboTest, DiscountAndFreightLines) {
  // A reference into the note, so the changes below reach what is printed.
  nfe::TProd& p = nota.Det.Items(0).Prod;
  p.vDesc = Cur(2);
  nota.Total.ICMSTot.vDesc = Cur(2);
  danfe.ImprimirDANFE(&nota);
  std::string t = Texto();
  EXPECT_NE(t.find("Desconto           -2,00"), std::string::npos) << t;
  // The item is worth 58.90: less 2 of discount it is 56.90, and with 3 of freight, further down,
  // 59.90.
  EXPECT_NE(t.find("56,90"), std::string::npos);  // the net value on the discount line
  EXPECT_NE(t.find("Valor a Pagar R$"), std::string::npos);
  p.vFrete = Cur(3);
  // A new file, so that the searches below cannot match the first receipt.
  Impressora(devices::TPosPrinterModelo::ppTexto);
  danfe.ImprimirDANFE(&nota);
  t = Texto();
  const auto desconto = t.find("Desconto           -2,00");
  // Cuts out the discount line alone to show that the net value has left it. Were the line
  // missing, substr would throw out_of_range and the test would still fail.
  EXPECT_EQ(t.substr(desconto, t.find('\n', desconto) - desconto).find("59,90"), std::string::npos);
  EXPECT_NE(t.find("59,90"), std::string::npos);  // the net value moves to the freight line
}

TEST_F(ReciboTest, WithoutCondensedFontThereIsNoCondensedTag) {
  Impressora(devices::TPosPrinterModelo::ppEscPosEpson);
  danfe.SuportaCondensado = false;
  danfe.ImprimirDANFE(&nota);
  EXPECT_FALSE(FonteCondensada(Bytes()));
  // The second half proves that the search can find font B at all; without it the check above
  // would also pass if the helper never matched.
  danfe.SuportaCondensado = true;
  Impressora(devices::TPosPrinterModelo::ppEscPosEpson);
  danfe.ImprimirDANFE(&nota);
  EXPECT_TRUE(FonteCondensada(Bytes()));
}

TEST_F(ReciboTest, CopiesAndErrors) {
  danfe.NumCopias(2);
  danfe.ImprimirDANFE(&nota);
  const std::string t = Texto();
  // Both copies go to the same file, so the second title is searched from just after the first. If
  // there were none, npos + 1 wraps to 0 and the search fails again, as it should.
  EXPECT_NE(t.find("Documento Auxiliar", t.find("Documento Auxiliar") + 1), std::string::npos);

  // Zero copies is refused before anything is written.
  danfe.NumCopias(0);
  EXPECT_THROW(danfe.ImprimirDANFE(&nota), std::runtime_error);
  EXPECT_THROW(danfe.ImprimirRelatorio({"X"}, 0), std::runtime_error);
  danfe.NumCopias(1);

  TFiscNFeDANFeESCPOS sem;
  sem.SetPosPrinter(&printer);
  // FAIL returns from the test, so a call that does not throw cannot pass. Here there is neither a
  // note nor a component, and the message must name the component.
  try {
    sem.ImprimirDANFE(nullptr);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Componente FiscNFe não atribuído");
  }
  sem.SetPosPrinter(nullptr);
  EXPECT_THROW(sem.ImprimirDANFE(&nota), std::runtime_error);
}

TEST_F(ReciboTest, AFailedReceiptIsNotPrintedWithTheNextOne) {
  Impressora(devices::TPosPrinterModelo::ppEscPosEpson);
  // The folder is not created, so the port cannot be opened. This replaces the port that
  // Impressora has just set, hence the order.
  printer.Porta = dir.File("sem-pasta/recibo.prn");
  EXPECT_ANY_THROW(danfe.ImprimirDANFE(&nota));
  Impressora(devices::TPosPrinterModelo::ppTexto);
  printer.Ativar();
  // A report with a single line of its own: anything left over from the failed receipt would show
  // up as the product name.
  danfe.ImprimirRelatorio({"SO ESTE"}, 1, false, false);
  EXPECT_EQ(Texto().find("GASOLINA"), std::string::npos);
  EXPECT_NE(Texto().find("SO ESTE"), std::string::npos);
}

TEST_F(ReciboTest, EventReceipts) {
  // Empties the component's list, so that a null note has nothing to fall back on.
  componente.Notas.clear();
  EXPECT_THROW(danfe.ImprimirEVENTO(nullptr), std::runtime_error);  // no note loaded
  try {
    danfe.ImprimirEVENTO(&nota);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Arquivo de Evento não informado!");
  }
  componente.Eventos = std::make_unique<nfe::TEventoNFe>();
  Cancelamento(componente.Eventos->Evento.New(), nota);
  CartaCorrecao(componente.Eventos->Evento.New(), nota);
  danfe.ImprimirEVENTO(&nota);
  std::string t = Texto();
  EXPECT_NE(t.find("JUSTIFICATIVA"), std::string::npos);
  EXPECT_NE(t.find("CLIENTE DESISTIU DA COMPRA"), std::string::npos);
  EXPECT_EQ(t.find("CORREÇÃO"), std::string::npos);  // only the first event
  // The label is padded to 11 columns: 7 characters and 4 blanks.
  EXPECT_NE(t.find("Evento:    110111"), std::string::npos);
  EXPECT_NE(t.find("Valor Documento: R$ 58,90"), std::string::npos);
  EXPECT_NE(t.find("135240000012345 15/03/2024 10:21:05"), std::string::npos);

  // The cancelled copy of ImprimirDANFE is the same receipt.
  Impressora(devices::TPosPrinterModelo::ppTexto);
  danfe.Cancelada = true;
  danfe.ImprimirDANFE(&nota);
  danfe.Cancelada = false;
  // Whole texts are compared, which works because each receipt has a file to itself.
  EXPECT_EQ(Texto(), t);

  // The receipt prints the first event, so the cancellation has to go before the correction letter
  // can show.
  componente.Eventos->Evento.Clear();
  CartaCorrecao(componente.Eventos->Evento.New(), nota);
  // A total of zero leaves out the line with the document's value.
  nota.Total.ICMSTot.vNF = rtl::Currency();
  Impressora(devices::TPosPrinterModelo::ppTexto);
  danfe.ImprimirEVENTO(&nota);
  t = Texto();
  EXPECT_NE(t.find("CORREÇÃO"), std::string::npos);
  EXPECT_EQ(t.find("Valor Documento"), std::string::npos);
}

TEST_F(ReciboTest, VoidingReceipt) {
  try {
    danfe.ImprimirINUTILIZACAO(nullptr);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Objeto de inutilização não atribuído.");
  }
  componente.Inutilizacao = Inutilizacao();
  // The printer is activated by hand before this receipt, as in GoldenReceipts.
  printer.Ativar();
  danfe.ImprimirINUTILIZACAO(nullptr);  // no note loaded: no issuer header
  const std::string t = Texto();
  EXPECT_EQ(t.find("POSTO TRUMO"), std::string::npos);
  // The long reason is expected in one piece, so a line break inserted into it would fail the
  // test.
  for (const char* parte : {"INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E", "NUM. INUTILIZADA: 100 a 110",
                            "STATUS:           102 - Inutilização de número homologado", "JUSTIFICATIVA",
                            "FALHA NO SISTEMA DE EMISSAO NA SEQUENCIA DA NUMERACAO DAS NOTAS FISCAIS DO PDV"})
    EXPECT_NE(t.find(parte), std::string::npos) << parte << "\n" << t;
}

}  // namespace
}  // namespace danfe
