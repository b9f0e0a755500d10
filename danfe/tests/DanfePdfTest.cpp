// The report DANFEs rendered to PDF and read back with poppler and zxing-cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "danfe/report/FiscNFeDANFCEFR.h"
#include "danfe/report/FiscNFeDANFEFR.h"
#include "danfe/base/Formatos.h"
#include "danfe/report/Layouts.h"
#include "danfe/tests/DanfeTeste.h"
#include "nfe/model/NFeW.h"
#include "nfe/readers/NFeR.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "platform/report/tests/ReportTestSupport.h"
#include "platform/rtl/Strings.h"
#include "tests/TestSupport.h"

namespace danfe {
namespace {

using namespace danfe_teste;
using testing_support::TempDir;

// Turns line feeds and form feeds into spaces, one character for one, so a phrase that wraps in
// the layout can still be found with a plain search. Runs of spaces are not collapsed: a break
// next to a space leaves two.
std::string SemQuebras(std::string t) {
  for (char& c : t)
    if (c == '\n' || c == '\f') c = ' ';
  return t;
}

// One row of the A4 table. The test fills the note, applies alterar, and only then builds the key,
// so alterar may change fields that go into the key.
struct CasoDanfe {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string nome;
  int itens;
  // May be empty, as in the rows that pass nullptr; the test checks it before calling.
  std::function<void(nfe::TNFe&)> alterar;
  std::vector<std::string> textos;  // besides key, totals, parties and items
  // A lower bound, not the exact count, so small layout changes do not break a row. Rows that
  // leave it out get 1.
  int paginasMinimas = 1;
};

// googletest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const CasoDanfe& c, std::ostream* os) { *os << c.nome; }

class DanfeA4Test : public ::testing::TestWithParam<CasoDanfe> {};

// Runs one row through the whole path: note, PDF file, then the file read back as document info,
// as text and as a picture of the first page.
TEST_P(DanfeA4Test, RendersAndReadsBack) {
  const CasoDanfe& caso = GetParam();
  TempDir dir;
  nfe::TNFe nota;
  PreencherNFe(nota, caso.itens);
  if (caso.alterar) caso.alterar(nota);
  // PreencherNFe has already built a key, but alterar may have changed one of its inputs. In the
  // contingencia row it is tpEmis, and without this second call the printed key would disagree
  // with the note.
  GerarChave(nota);
  TComponenteNFeTeste componente;
  TFiscNFeDANFEFR danfe;
  danfe.FiscNFe(&componente);
  danfe.FastFile("/opt/trumo/Danfe/DANFeRetrato.fr3");
  // The trailing slash gives a folder and no file name, so the report must name the file after the
  // key. No line here creates pdf/novo, so the print has to create it.
  danfe.PathPDF(dir.File("pdf/novo") + "/");
  danfe.ExibeCampoDePagamento = nfe::TdfInformacoesDePagamento::eipQuadro;
  danfe.ImprimirDANFEPDF(&nota);

  // Drops the "NFe" prefix of the ID and leaves the bare digits, the form used in the file name
  // and in the bar code.
  const std::string chave = rtl::OnlyDigits(nota.infNFe.ID);
  EXPECT_EQ(danfe.ArquivoPDF(), dir.File("pdf/novo") + "/" + chave + "-nfe.pdf");
  // Fatal, because all the checks below read this file.
  ASSERT_TRUE(std::filesystem::exists(danfe.ArquivoPDF()));
  const std::string info = report_test::PdfInfo(danfe.ArquivoPDF());
  // A4 upright in points: 210 mm / 25.4 * 72 is about 595, and 297 mm gives about 842.
  EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Nota Fiscal Eletrônica"), std::string::npos) << info;
  int paginas = 0;
  // The 6 skips the label "Pages:" and the extraction skips the blanks after it. If no number can
  // be read, paginas is 0 and the minimum of 1 or more fails.
  std::istringstream(info.substr(info.find("Pages:") + 6)) >> paginas;
  EXPECT_GE(paginas, caso.paginasMinimas);

  const std::string texto = SemQuebras(report_test::PdfText(danfe.ArquivoPDF()));
  // Texts common to all rows. The parties' numbers are expected with their punctuation, so
  // 52998224725 must print as 529.982.247-25, and the total is taken from the note rather than
  // written out.
  std::vector<std::string> esperados = {nfe::FormatarChaveAcessoEmBlocos(chave), "POSTO TRUMO LTDA", "FULANO DE TAL",
                                        "529.982.247-25", "11.222.333/0001-81", "VALOR TOTAL DA NOTA",
                                        FormatarValorBR(nota.Total.ICMSTot.vNF), "DANFE"};
  // Looks for the description of each item, so one lost at a page break fails the long rows. The
  // blank after the number keeps "PRODUTO 1 OLEO 1L" from matching "PRODUTO 10 OLEO 1L".
  for (int i = 0; i < nota.Det.Count(); ++i) esperados.push_back(nota.Det.Items(i).Prod.xProd);
  esperados.insert(esperados.end(), caso.textos.begin(), caso.textos.end());
  for (const std::string& e : esperados) EXPECT_NE(texto.find(e), std::string::npos) << caso.nome << ": " << e;
  if (paginas > 1) {
    // Finding "2/" with the full count shows that the sheet total is already known when the second
    // page's heading is printed.
    EXPECT_NE(texto.find("FOLHA 2/" + std::to_string(paginas)), std::string::npos);
  }

  // The key's bar code decodes back to the key.
  EXPECT_EQ(report_test::DecodeCode128(report_test::PdfPageImage(danfe.ArquivoPDF(), 1, 300)), chave);
}

// Sets the substitution tax on the first item and repeats it in the totals, since nothing here
// sums the items again. vNF stays as it was, and the test takes its expected total from that
// field.
void ComST(nfe::TNFe& n) {
  auto& icms = n.Det.Items(0).Imposto.ICMS;
  icms.CST = nfe::TdfCSTIcms::cst10;
  icms.vBCST = Cur(30);
  icms.pICMSST = Cur(18);
  icms.vICMSST = Cur(1.62);
  n.Total.ICMSTot.vBCST = Cur(30);
  n.Total.ICMSTot.vST = Cur(1.62);
}

// Gasoline resold under the single-phase ICMS charged before: the item's
// origin and CST read 061 and the note's text names the regime.
void ComMonofasico61(nfe::TNFe& n) {
  auto& icms = n.Det.Items(0).Imposto.ICMS;
  icms.CST = nfe::TdfCSTIcms::cst61;
  // The three values agree: 40 units at 1.57 each give 62.80, and the totals below repeat the
  // quantity and the tax.
  icms.qBCMonoRet = Cur(40);
  icms.adRemICMSRet = Cur(1.57);
  icms.vICMSMonoRet = Cur(62.80);
  n.Total.ICMSTot.qBCMonoRet = Cur(40);
  n.Total.ICMSTot.vICMSMonoRet = Cur(62.80);
  // The row looks for only the first part of this sentence, together with " 061 ", whose blanks
  // keep it from matching inside a longer number.
  n.InfAdic.infCpl = "ICMS Monofásico sobre combustíveis cobrado anteriormente conforme Convênio ICMS 199/2022.";
}

void ComIPI(nfe::TNFe& n) {
  // The rate and the tax print as "10,00" and "2,10", the two texts the row expects; 2.10 is 10%
  // of 21.
  n.Det.Items(0).Imposto.IPI.pIPI = Cur(10);
  n.Det.Items(0).Imposto.IPI.vIPI = Cur(2.10);
  n.Total.ICMSTot.vIPI = Cur(2.10);
}

void ComTransporte(nfe::TNFe& n) {
  n.Transp.modFrete = nfe::TdfModalidadeFrete::mfContaEmitente;
  n.Transp.Transporta.xNome = "TRANSPORTES RAPIDO LTDA";
  n.Transp.Transporta.CNPJCPF = "33444555000166";
  // Written with accents and in mixed case on purpose: the row expects "SAO JOSE DO RIO PRETO", so
  // the report has to strip the accents and upper-case the name.
  n.Transp.Transporta.xMun = "São José do Rio Preto";
  n.Transp.veicTransp.placa = "ABC1D23";
  auto& v = n.Transp.Vol.New();
  v.qVol = 3;
  v.esp = "CAIXA";
  v.marca = "TRUMO";
  // Expected in the print as "12,500", that is, with three decimals even though the value needs
  // one.
  v.pesoB = Cur(12.5);
  v.pesoL = Cur(11.75);
}

void ComParcelas(nfe::TNFe& n) {
  n.Ide.indPag = nfe::TdfIndicadorPagamento::ipPrazo;
  n.Cobr.Fat.nFat = "FAT-123";
  // Original and net amounts both take the note's total, so the invoice carries no discount.
  n.Cobr.Fat.vOrig = n.Total.ICMSTot.vNF;
  n.Cobr.Fat.vLiq = n.Total.ICMSTot.vNF;
  for (int i = 1; i <= 3; ++i) {
    auto& d = n.Cobr.Dup.New();
    d.nDup = "00" + std::to_string(i);
    // Months 3 + i run from April to June, giving 15/04/2024, 15/05/2024 and 15/06/2024. The month
    // must stay within 12, so this formula serves at most nine instalments.
    d.dVenc = rtl::TDateTime::EncodeDate(2024, 3 + i, 15);
    d.vDup = Cur(7);
  }
}

// The fields follow the order of CasoDanfe: name, number of items, change, extra texts, minimum
// pages. A new row needs only the texts its own change adds, since the test already checks the
// common ones.
const CasoDanfe kCasos[] = {
    {"um_item", 1, nullptr, {"PROTOCOLO DE AUTORIZAÇÃO DE USO", "135240000012345", "DADOS DOS PRODUTOS"}},
    {"cinquenta_itens", 50, nullptr, {}, 2},
    {"trezentos_itens", 300, nullptr, {}, 6},
    {"icms_st", 1, ComST, {"30,00", "1,62"}},
    {"ipi", 1, ComIPI, {"2,10", "10,00"}},
    {"monofasico_61", 1, ComMonofasico61, {" 061 ", "ICMS Monofásico sobre combustíveis cobrado anteriormente"}},
    {"transporte", 1, ComTransporte, {"TRANSPORTES RAPIDO LTDA", "SAO JOSE DO RIO PRETO", "ABC1D23", "CAIXA", "12,500"}},
    {"parcelas", 1, ComParcelas, {"FAT-123", "DUPLICATAS", "15/04/2024", "15/06/2024", "7,00"}},
    {"informacoes_adicionais", 1,
     [](nfe::TNFe& n) {
       // The row looks for the parts on either side of the semicolon separately, so it does not
       // depend on how the report separates them.
       n.InfAdic.infCpl = "PEDIDO 777;ENTREGAR NO PATIO";
       n.InfAdic.infAdFisco = "ICMS RECOLHIDO POR ST";
     },
     {"PEDIDO 777", "ENTREGAR NO PATIO", "ICMS RECOLHIDO POR ST"}},
    {"homologacao", 1, [](nfe::TNFe& n) { n.Ide.tpAmb = nfe::TdfTipoAmbiente::taHomologacao; }, {"SEM VALOR FISCAL"}},
    {"cancelada", 1, [](nfe::TNFe& n) { n.ProcNFe.cStat = 135; },
     {"NFE CANCELADA", "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO"}},
    {"sem_autorizacao", 1, [](nfe::TNFe& n) { n.ProcNFe.nProt.clear(); },
     {"Sem Autorização de Uso da SEFAZ", "NFe sem Autorização de Uso da SEFAZ"}},
    {"contingencia", 1,
     [](nfe::TNFe& n) {
       // The emission type is an input of the access key. The nine groups of four digits expected
       // below are the fixed 36 digits that TComponenteNFeTeste returns as contingency key, so
       // they do not follow from this note.
       n.Ide.tpEmis = nfe::TdfTipoEmissao::teFSDA;
       n.Ide.dhCont = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 9, 0, 0);
       n.Ide.xJust = "SEFAZ FORA DO AR POR PROBLEMAS TECNICOS";
     },
     {"DADOS DA NF-E", "3512 3456 7890 1234 5678 9012 3456 7890 1234",
      "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS"}},
};

// Names the tests after the rows, so a single one can be picked with a filter such as
// Notas/DanfeA4Test.RendersAndReadsBack/ipi.
INSTANTIATE_TEST_SUITE_P(Notas, DanfeA4Test, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return info.param.nome; });

// Prints the component's whole list as one document, by calling ImprimirDANFEPDF without a note,
// and then one note of the list into a stream.
TEST(DanfeReportTest, LandscapeAndNotesOfTheComponent) {
  TempDir dir;
  TComponenteNFeTeste componente;
  for (int i = 0; i < 3; ++i) {
    nfe::TNFe& n = componente.NovaNota();
    PreencherNFe(n, 2);
    // Number and name are set before GerarChave: the number goes into the key, so the three notes
    // get three different keys.
    n.Ide.nNF = 100 + i;
    n.Dest.xNome = "CLIENTE " + std::to_string(i + 1);
    GerarChave(n);
  }
  TFiscNFeDANFEFR danfe;
  danfe.FiscNFe(&componente);
  danfe.FastFile(kLayoutDANFePaisagem);
  // A path ending in .pdf names the file itself, where the A4 cases give a folder and get a name
  // made from the key.
  danfe.PathPDF(dir.File("lote.pdf"));
  EXPECT_EQ(danfe.NomeDocumento(), "lote.pdf");
  danfe.ImprimirDANFEPDF();
  const std::string info = report_test::PdfInfo(danfe.ArquivoPDF());
  // The A4 measures swapped, which shows that the page is on its side.
  EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  const std::string texto = SemQuebras(report_test::PdfText(danfe.ArquivoPDF()));
  const auto a = texto.find("CLIENTE 1"), b = texto.find("CLIENTE 2"), c = texto.find("CLIENTE 3");
  // Asserting only the last position is enough. A missing text gives npos, the largest value, so a
  // missing first or second client fails one of the two comparisons below.
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);

  // Into a stream: the file name stays as it was.
  std::ostringstream fluxo;
  danfe.ImprimirDANFEPDF(fluxo, &componente.NotaFiscal(0));
  // A PDF begins with these five bytes, so this shows that the document itself went into the
  // stream.
  EXPECT_EQ(fluxo.str().substr(0, 5), "%PDF-");
  EXPECT_EQ(danfe.ArquivoPDF(), dir.File("lote.pdf"));
}

// No component is attached here: a note passed directly can be printed without one, whereas
// printing the component's list cannot.
TEST(DanfeReportTest, StoredNoteReadBackFromItsXml) {
  // The note as stored: written by the writer, read back by the reader.
  nfe::TNFe original;
  PreencherNFe(original, 3);
  original.InfAdic.infCpl = "GUARDADA EM XML";
  nfe::TNFeW escritor(original);
  // Fatal, because the reader below is fed the text this call leaves in Gerador.
  ASSERT_TRUE(escritor.GerarXml());
  nfe::TNFe lida;
  nfe::TNFeR leitor(lida);
  leitor.Leitor.Arquivo(escritor.Gerador.ArquivoFormatoXML);
  ASSERT_TRUE(leitor.LerXml());
  TempDir dir;
  TFiscNFeDANFEFR danfe;
  danfe.FastFile(kLayoutDANFeRetrato);
  danfe.PathPDF(dir.File("xml"));
  // Prints the note the reader filled, while the key is expected from the original, so a value
  // lost on the way through the XML shows up as missing text.
  danfe.ImprimirDANFEPDF(&lida);
  const std::string texto = SemQuebras(report_test::PdfText(danfe.ArquivoPDF()));
  EXPECT_NE(texto.find(nfe::FormatarChaveAcessoEmBlocos(original.infNFe.ID)), std::string::npos);
  for (const char* e : {"PRODUTO 3 OLEO 1L", "GUARDADA EM XML", "FULANO DE TAL"})
    EXPECT_NE(texto.find(e), std::string::npos) << e;
}

// One report object goes through a chain of failures, and most steps supply what the one before
// lacked so that the next check is reached. The steps depend on their order: attaching the
// component earlier, for example, would hide the message about FiscNFe.
TEST(DanfeReportTest, TemplateErrorsAndEmptyCollection) {
  TComponenteNFeTeste componente;
  TFiscNFeDANFEFR danfe;
  nfe::TNFe nota;
  PreencherNFe(nota);
  // Returns the text of the exception, or "nenhum erro" when nothing was thrown, so a missing
  // error shows up as a plain text mismatch.
  const auto mensagem = [&](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("nenhum erro");
  };
  EXPECT_EQ(mensagem([&] { danfe.ImprimirDANFEPDF(&nota); }),
            "Caminho do arquivo de impressão do DANFE não assinalado.");
  // The missing template is noticed before any report is prepared.
  EXPECT_EQ(danfe.PreparedReport(), nullptr);
  danfe.FastFile("/opt/Danfe/Outro.fr3");
  EXPECT_EQ(mensagem([&] { danfe.ImprimirDANFEPDF(&nota); }),
            "Caminho do arquivo de impressão do DANFE \"/opt/Danfe/Outro.fr3\" inválido.");
  // Neither failed print leaves a file name behind that a caller could take for a finished PDF.
  EXPECT_TRUE(danfe.ArquivoPDF().empty());
  danfe.FastFile(kLayoutDANFeRetrato);
  // The template is now valid, so the next lack is reported: without a note as argument the notes
  // must come from a component.
  EXPECT_EQ(mensagem([&] { danfe.ImprimirDANFEPDF(); }), "Propriedade FiscNFe não assinalada.");
  danfe.FiscNFe(&componente);
  // Nothing to print is reported, never taken for a printed DANFE.
  EXPECT_EQ(mensagem([&] { danfe.ImprimirDANFEPDF(); }),
            "Nenhuma página foi preparada: não há documento para imprimir.");
  EXPECT_EQ(mensagem([&] { danfe.ImprimirEVENTOPDF(); }), "Caminho do arquivo de impressão do EVENTO não assinalado.");
  danfe.FastFileEvento(kLayoutEventos);
  // The template is checked before the event: the same call complained of the path until the line
  // above supplied it. Eventos is null in this component, so there is nothing to print.
  EXPECT_EQ(mensagem([&] { danfe.ImprimirEVENTOPDF(); }), "Evento não foi assinalado.");
  danfe.FastFileInutilizacao(kLayoutInutilizacao);
  EXPECT_EQ(mensagem([&] { danfe.ImprimirINUTILIZACAOPDF(); }), "INUTILIZAÇÃO não foi assinalada.");
  danfe.NumCopias(0);
  // With the preview off the call reaches the check of the number of copies, and the message
  // quotes the refused 0.
  danfe.MostraPreview = false;
  EXPECT_EQ(mensagem([&] { danfe.ImprimirDANFE(&nota); }), "Número de cópias inválido: 0");
}

// Checks the receipt on the roll by its text, its width and its QR code.
TEST(DanfeReportTest, NfceOnTheRollWithQrCode) {
  TempDir dir;
  TComponenteNFeTeste componente;
  nfe::TNFe nota;
  PreencherNFCe(nota);
  nota.Ide.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
  GerarChave(nota);
  TFiscNFeDANFCEFR danfe;
  danfe.FiscNFe(&componente);
  danfe.FastFile(kLayoutDANFeNFCe);
  danfe.PathPDF(dir.File("nfce"));
  danfe.ImprimirDANFEPDF(&nota);
  const std::string texto = SemQuebras(report_test::PdfText(danfe.ArquivoPDF()));
  for (const char* e : {"POSTO TRUMO LTDA", "GASOLINA COMUM", "58,90", "Cartão de Crédito Visa",
                        "CONSUMIDOR CPF: 529.982.247-25", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO",
                        "Consulte pela Chave de Acesso em", "NFC-e nº 4567 Série 2", "Protocolo de Autorização: 135240000012345"})
    EXPECT_NE(texto.find(e), std::string::npos) << e << "\n" << texto;
  // Compares digits with digits, because the key may be printed in groups or broken over lines.
  // Stripping the rest from both sides removes those differences.
  EXPECT_NE(rtl::OnlyDigits(texto).find(rtl::OnlyDigits(nota.infNFe.ID)), std::string::npos);
  const std::string info = report_test::PdfInfo(danfe.ArquivoPDF());
  // 80 / 25.4 * 72 is 226.8 points, shown as 227. The height is left out of the comparison.
  EXPECT_NE(info.find("Page size:       227 x"), std::string::npos) << info;  // 80 mm wide
  // The test component uses only the environment and the key, so the other arguments can be left
  // empty here and still give the address the report received.
  const std::string qr = componente.GetURLQRCode(35, nota.Ide.tpAmb, nota.infNFe.ID, "", {}, {}, {}, "", 4.0);
  EXPECT_EQ(report_test::DecodeQr(report_test::PdfPageImage(danfe.ArquivoPDF(), 1, 300)), qr);
}

// Prints a correction letter with its note loaded, then a cancellation with the note gone, then a
// voiding, all from the same report object, so data left over from one print would show in the
// next.
TEST(DanfeReportTest, EventAndVoidingReports) {
  TempDir dir;
  TComponenteNFeTeste componente;
  nfe::TNFe& nota = componente.NovaNota();
  PreencherNFe(nota);
  componente.Eventos = std::make_unique<nfe::TEventoNFe>();
  CartaCorrecao(componente.Eventos->Evento.New(), nota);
  componente.Inutilizacao = Inutilizacao();
  TFiscNFeDANFEFR danfe;
  danfe.FiscNFe(&componente);
  danfe.FastFileEvento(kLayoutEventos);
  danfe.FastFileInutilizacao(kLayoutInutilizacao);
  danfe.PathPDF(dir.File("eventos"));
  danfe.ImprimirEVENTOPDF();
  // The name is the event's id without its letters: the event code 110110, the 44 digits of the
  // key and the sequence 01.
  EXPECT_EQ(std::filesystem::path(danfe.ArquivoPDF()).filename().string(),
            rtl::OnlyDigits(componente.Eventos->Evento.Items(0).InfEvento.id) + "-procEventoNFe.pdf");
  std::string texto = SemQuebras(report_test::PdfText(danfe.ArquivoPDF()));
  for (const char* e : {"CARTA DE CORREÇÃO ELETRÔNICA", "ONDE SE LE PLACA ABC1234", "LEIA-SE PLACA ABC1D34",
                        "CONDIÇÕES DE USO", "135240000099999", "POSTO TRUMO LTDA", "FULANO DE TAL"})
    EXPECT_NE(texto.find(e), std::string::npos) << e << "\n" << texto;
  // CartaCorrecao clears the justification, so its heading must be left out and not printed with
  // an empty value.
  EXPECT_EQ(texto.find("JUSTIFICATIVA"), std::string::npos);
  const std::string chave = rtl::OnlyDigits(nota.infNFe.ID);
  EXPECT_EQ(report_test::DecodeCode128(report_test::PdfPageImage(danfe.ArquivoPDF(), 1, 300)), chave);
  EXPECT_NE(report_test::PdfInfo(danfe.ArquivoPDF()).find("Eventos Nota Fiscal Eletrônica"), std::string::npos);

  // Without a loaded note the note's parts are left out, not taken from an earlier print.
  Cancelamento(componente.Eventos->Evento.Items(0), nota);
  // This destroys the TNFe that nota refers to, so Cancelamento has to read it first and nota must
  // not be used from here on.
  componente.Notas.clear();
  danfe.ImprimirEVENTOPDF();
  texto = SemQuebras(report_test::PdfText(danfe.ArquivoPDF()));
  EXPECT_NE(texto.find("CLIENTE DESISTIU DA COMPRA"), std::string::npos);
  EXPECT_EQ(texto.find("FULANO DE TAL"), std::string::npos);
  // Checks the data as well as the text: the recipient's data set must be empty, not merely
  // unprinted.
  EXPECT_EQ(danfe.Dados().DataSet("Destinatario")->RecordCount(), 0);

  danfe.ImprimirINUTILIZACAOPDF();
  // The 41 digits are the voiding's Id without its letters: 35, 24, the CNPJ, model 65, series
  // 002, then 000000100 and 000000110.
  EXPECT_EQ(std::filesystem::path(danfe.ArquivoPDF()).filename().string(),
            "35241122233300018165002000000100000000110-procInutNFe.pdf");
  texto = SemQuebras(report_test::PdfText(danfe.ArquivoPDF()));
  for (const char* e : {"INUTILIZAÇÃO DE NUMERAÇÃO DA NF-e", "100 a 110", "135240000077777", "11.222.333/0001-81",
                        "FALHA NO SISTEMA DE EMISSAO NA SEQUENCIA DA NUMERACAO DAS NOTAS FISCAIS DO PDV"})
    EXPECT_NE(texto.find(e), std::string::npos) << e << "\n" << texto;
}

// The XML of a note as the writer stores it.
std::string XmlDaNota(nfe::TNFe& nota) {
  nfe::TNFeW escritor(nota);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and compiles only in
  // functions that return void.
  EXPECT_TRUE(escritor.GerarXml());
  return escritor.Gerador.ArquivoFormatoXML;
}

// Takes three stored documents through the real component: each is loaded from its XML and printed
// by the attached report, and the PDF is read back.
TEST(DanfeReportTest, StoredNoteEventAndVoidingPrintedThroughTheNFeComponent) {
  nfe::TFiscNFe fiscNFe;
  nfe::TNFe nota;
  PreencherNFe(nota);
  ASSERT_TRUE(fiscNFe.NotasFiscais().LoadFromString(XmlDaNota(nota)));
  // The correction letter as stored: the event written by its model, with the authority's registration.
  nfe::TEventoNFe enviado;
  CartaCorrecao(enviado.Evento.New(), nota);
  ASSERT_TRUE(enviado.GerarXML());
  // A reference into enviado, which therefore has to outlive the cutting below.
  const std::string& lote = enviado.Gerador.ArquivoFormatoXML;
  // The event is cut out of the batch that GerarXML writes. The blank after the name requires an
  // element with attributes, and the 9 below is the length of "</evento>", which keeps the closing
  // tag in the piece.
  const std::size_t inicio = lote.find("<evento ");
  const std::string evento = lote.substr(inicio, lote.find("</evento>") + 9 - inicio);
  // The registration carries protocol 135240000055555, unlike the 135240000099999 that
  // CartaCorrecao sets, so finding it in the print proves that it was read from this XML.
  ASSERT_TRUE(fiscNFe.EventoNFe().LerXMLFromString(
      "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">" + evento +
      "<retEvento versao=\"1.00\"><infEvento><tpAmb>1</tpAmb><cStat>135</cStat><xMotivo>Evento registrado e "
      "vinculado a NF-e</xMotivo><nProt>135240000055555</nProt><dhRegEvento>2024-03-15T11:00:03-03:00"
      "</dhRegEvento></infEvento></retEvento></procEventoNFe>"));
  // The voiding as stored: the request followed by the authority's answer.
  nfe::TinutNFe pedido;
  pedido.cUF = 35;
  // Four digits here, while the answer and the identifier carry the year as 24.
  pedido.ano = 2024;
  pedido.CNPJ = "11222333000181";
  pedido.modelo = 65;
  pedido.serie = 2;
  pedido.nNFIni = 100;
  pedido.nNFFin = 110;
  pedido.xJust = "NUMERACAO PULADA POR FALHA NO PDV DA PISTA";
  ASSERT_TRUE(pedido.GerarXML());
  // The authority's answer leaves its Id out, as the voiding screen keeps it.
  const std::string resposta =
      "<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut><tpAmb>1</tpAmb>"
      "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo>"
      "<cUF>35</cUF><ano>24</ano><CNPJ>11222333000181</CNPJ><mod>65</mod><serie>2</serie><nNFIni>100</nNFIni>"
      "<nNFFin>110</nNFFin><dhRecbto>2024-03-16T09:30:00-03:00</dhRecbto><nProt>135240000066666</nProt></infInut>"
      "</retInutNFe>";
  const std::string processada = "<ProcInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
                                 pedido.Gerador.ArquivoFormatoXML + resposta + "</ProcInutNFe>";

  TempDir dir;
  {
    TFiscNFeDANFEFR danfe;
    danfe.FastFile(kLayoutDANFeRetrato);
    danfe.FastFileEvento(kLayoutEventos);
    danfe.FastFileInutilizacao(kLayoutInutilizacao);
    danfe.PathPDF(dir.File("guardados"));
    fiscNFe.DANFE(&danfe);
    // Attaching works in both directions: the component keeps the report, and the report gets the
    // component as its source of notes and events.
    ASSERT_NE(danfe.FiscNFe(), nullptr);
    const std::string chave = rtl::OnlyDigits(nota.infNFe.ID);

    fiscNFe.NotasFiscais().ImprimirPDF();
    EXPECT_EQ(std::filesystem::path(danfe.ArquivoPDF()).filename().string(), chave + "-nfe.pdf");
    std::string texto = SemQuebras(report_test::PdfText(danfe.ArquivoPDF()));
    for (const char* e : {"PRODUTO 1 OLEO 1L", "POSTO TRUMO LTDA", "FULANO DE TAL"})
      EXPECT_NE(texto.find(e), std::string::npos) << e << "\n" << texto;

    fiscNFe.ImprimirEventoPDF();
    texto = SemQuebras(report_test::PdfText(danfe.ArquivoPDF()));
    for (const char* e : {"CARTA DE CORREÇÃO ELETRÔNICA", "ONDE SE LE PLACA ABC1234", "SEM OUTRAS ALTERACOES",
                          "135240000055555", "POSTO TRUMO LTDA"})
      EXPECT_NE(texto.find(e), std::string::npos) << e << "\n" << texto;
    EXPECT_EQ(report_test::DecodeCode128(report_test::PdfPageImage(danfe.ArquivoPDF(), 1, 300)), chave);

    // Either way the voiding is identified as its request named it; the
    // reason is the request's.
    const struct {
      // The two stored forms are the request with its answer and the answer alone. In the second
      // there is no Id, so the 41 digits must come from the answer's own fields, and no reason is
      // expected because it carries none.
      std::string xml;
      std::vector<std::string> textos;
    } guardadas[] = {
        {processada,
         {"100 a 110", "135240000066666", "35241122233300018165002000000100000000110",
          "NUMERACAO PULADA POR FALHA NO PDV DA PISTA"}},
        {resposta, {"100 a 110", "135240000066666", "35241122233300018165002000000100000000110"}},
    };
    for (const auto& guardada : guardadas) {
      // Fatal, because a failed load would leave the print below to show something other than this
      // XML.
      ASSERT_TRUE(fiscNFe.InutNFe().LerXMLFromString(guardada.xml));
      fiscNFe.ImprimirInutilizacaoPDF();
      texto = SemQuebras(report_test::PdfText(danfe.ArquivoPDF()));
      for (const std::string& e : guardada.textos)
        EXPECT_NE(texto.find(e), std::string::npos) << e << "\n" << texto;
    }
  }
  // A DANFE that is gone is no longer the component's.
  EXPECT_EQ(fiscNFe.DANFE(), nullptr);
  // With the report gone the call must raise the component's own exception, not reach for the
  // destroyed object.
  EXPECT_THROW(fiscNFe.ImprimirEventoPDF(), nfe::EFiscNFeException);
}

TEST(DanfeReportTest, NfceWithTheSettingsOfTheNFeComponent) {
  nfe::TFiscNFe fiscNFe;
  // Settings as ini lines: the section for São Paulo's test environment, then its QR code and
  // lookup addresses. Finding these in the print shows that the component's settings were used.
  for (const char* linha : {"[NFCe_SP_H]", "URL-QRCode_2.00=https://127.0.0.1:8443/qrcode",
                            "URL-ConsultaNFCe_2.00=https://127.0.0.1:8443/consulta"})
    fiscNFe.Configuracoes().WebServices().Params.push_back(linha);
  // These two settings add the folders for the CNPJ and for "NFCe" that the path check below
  // expects.
  fiscNFe.Configuracoes().Arquivos().SepararPorCNPJ = true;
  fiscNFe.Configuracoes().Arquivos().AdicionarLiteral = true;
  nfe::TNFe nota;
  PreencherNFCe(nota);
  nota.Ide.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
  // With no lookup address in the note, the one printed has to come from the settings, which the
  // last check confirms.
  nota.infNFeSupl.urlChave.clear();
  GerarChave(nota);
  ASSERT_TRUE(fiscNFe.NotasFiscais().LoadFromString(XmlDaNota(nota)));
  TempDir dir;
  TFiscNFeDANFCEFR danfe;
  danfe.FastFile(kLayoutDANFeNFCe);
  danfe.PathPDF(dir.File("nfce"));
  danfe.UsaSeparadorPathPDF = true;  // the component's folder settings
  fiscNFe.DANFE(&danfe);

  // Without the taxpayer's security code no QR code is made up: the print fails and says why.
  EXPECT_THROW(fiscNFe.NotasFiscais().ImprimirPDF(), nfe::EFiscNFeException);

  // The same component and report are used again once the code and its identifier are set, so the
  // failed print must not block the next one.
  fiscNFe.Configuracoes().Geral().CSC("CSC-DE-TESTE-0123");
  fiscNFe.Configuracoes().Geral().IdCSC("7");
  fiscNFe.NotasFiscais().ImprimirPDF();
  const std::string chave = rtl::OnlyDigits(nota.infNFe.ID);
  const std::filesystem::path pdf = danfe.ArquivoPDF();
  EXPECT_EQ(pdf.filename().string(), chave + "-nfe.pdf");
  EXPECT_EQ(pdf.parent_path(), std::filesystem::path(dir.File("nfce")) / "11222333000181" / "NFCe");
  const std::string qr = report_test::DecodeQr(report_test::PdfPageImage(pdf.string(), 1, 300));
  // rfind from position 0 tests for a beginning only. After the key come QR code version 2,
  // environment 2 for homologation and the identifier 7; the rest is compared in full below.
  EXPECT_EQ(qr.rfind("https://127.0.0.1:8443/qrcode?p=" + chave + "|2|2|7|", 0), 0u) << qr;
  const nfe::TNFe& lida = fiscNFe.NotasFiscais().Items(0).NFe();
  // Builds the expected address from the note as loaded, not from nota, because the component
  // printed the loaded one.
  EXPECT_EQ(qr, fiscNFe.GetURLQRCode(lida.Ide.cUF, lida.Ide.tpAmb, lida.infNFe.ID, lida.Dest.CNPJCPF, lida.Ide.dEmi,
                                     lida.Total.ICMSTot.vNF, lida.Total.ICMSTot.vICMS, lida.Signature.DigestValue,
                                     lida.infNFe.Versao()));
  EXPECT_NE(SemQuebras(report_test::PdfText(pdf.string())).find("https://127.0.0.1:8443/consulta"), std::string::npos);
}

}  // namespace
}  // namespace danfe
