// PDF, printer and page rendering, read back with tools that are not ours:
// poppler's pdftotext, pdfinfo and pdftoppm, and zxing-cpp's reader.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include "platform/report/MemoryDataSource.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PdfExport.h"
#include "platform/report/Printing.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/detail/TextMeasurer.h"
#include "platform/report/tests/ReportTestSupport.h"
#include "tests/TestSupport.h"
#include "tests/report/TextosNoQuadro.h"

namespace {

using report::TPreparedReport;
using report::TReport;
using report_test::kMoney;
using report_test::PdfInfo;
using report_test::PdfText;
using rtl::Variant;

// Two A4 pages: title, a group per product family with its total, the page
// numbering "n/total" in the footer.
void BuildTwoPageReport(TReport& rep) {
  // The six values are, in order, title, author, subject, keywords, creator and producer, as
  // DocumentPropertiesAndPageSizes reads them back from pdfinfo. A value moved here must move
  // there too.
  rep.Info = {"Documento PDF", "Equipe Trumo", "Vendas do mês", "vendas; posto", "TrumoADM", "Motor de relatórios"};
  rep.Title.Height = 14;
  auto& title = rep.Title.AddText({0, 0, 190, 10}, "Relatório de Vendas por Grupo");
  title.Font.Size = 14;
  title.Font.Bold = true;
  title.HAlign = report::THAlign::Center;
  rep.PageFooter.Height = 6;
  // TotalPages() on the first page already needs the count of the whole document, so the text can
  // be settled only once every page is laid out.
  auto& pages = rep.PageFooter.AddExpression({150, 0, 40, 6}, "Page() + '/' + TotalPages()");
  pages.HAlign = report::THAlign::Right;
  auto& sales = rep.AddSection("Vendas");
  sales.ColumnHeader.Height = 6;
  sales.ColumnHeader.AddText({0, 0, 60, 6}, "Descrição").Font.Bold = true;
  sales.ColumnHeader.AddText({100, 0, 40, 6}, "Valor").Font.Bold = true;
  // A box of zero height makes the line horizontal. At y 6 it lies on the lower edge of the 6 mm
  // band, and 190 mm is the A4 width less 10 mm on each side.
  sales.ColumnHeader.AddLine({0, 6, 190, 0});
  auto& group = sales.AddGroup("GRUPO");
  group.Header.Height = 7;
  group.Header.AddField({0, 1, 100, 6}, "GRUPO").Font.Bold = true;
  group.Footer.Height = 7;
  group.Footer.AddText({40, 0, 60, 6}, "Total do grupo");
  // The sum starts again with each group: the tests look for 210,00 under the first group and
  // 1.010,00 under the third, not for running totals.
  auto& total = group.Footer.AddExpression({100, 0, 40, 6}, "Sum(VALOR)", kMoney);
  total.HAlign = report::THAlign::Right;
  sales.Detail.Height = 5;
  sales.Detail.AddField({0, 0, 60, 5}, "PRODUTO");
  sales.Detail.AddField({60, 0, 30, 5}, "DATA", "dd/mm/yyyy");
  auto& value = sales.Detail.AddField({100, 0, 40, 5}, "VALOR", kMoney);
  value.HAlign = report::THAlign::Right;
}

TEST(Pdf, TextTotalsAndPageCountReadBack) {
  testing_support::TempDir dir;
  auto data = report_test::Sales(60, 3);
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  BuildTwoPageReport(rep);
  const TPreparedReport prepared = rep.Prepare();
  // By heights, the 60 rows take 300 mm, the three groups' headers and footers 42, the title 14
  // and one column header 6. That makes 362 mm, more than the 271 an A4 page leaves between its
  // margins and above the footer, but less than two such pages. Changing a band height in
  // BuildTwoPageReport can change this count and the texts "1/2" and "2/2".
  ASSERT_EQ(prepared.PageCount(), 2);
  const std::string file = dir.File("RelPDF.pdf");
  report::ExportPdf(prepared, file);

  const std::string all = PdfText(file);
  EXPECT_NE(all.find("Relatório de Vendas por Grupo"), std::string::npos) << all;
  EXPECT_NE(all.find("Descrição"), std::string::npos);
  // Row 17 carries its own number in the product name and in the day of its date, so the two lines
  // check one row through a plain field and through the date mask.
  EXPECT_NE(all.find("Produto 17"), std::string::npos);
  EXPECT_NE(all.find("17/01/2024"), std::string::npos);
  EXPECT_NE(all.find("Total do grupo"), std::string::npos);
  EXPECT_NE(all.find("210,00"), std::string::npos);    // group 1: 1 + ... + 20
  EXPECT_NE(all.find("1.010,00"), std::string::npos);  // group 3: 41 + ... + 60
  const std::string first = PdfText(file, 1), second = PdfText(file, 2);
  EXPECT_NE(first.find("1/2"), std::string::npos) << first;
  EXPECT_NE(second.find("2/2"), std::string::npos) << second;
  // The title band is printed once, at the start of the report, and is not repeated like the page
  // footer.
  EXPECT_EQ(second.find("Relatório de Vendas por Grupo"), std::string::npos);
}

// Groups kept together: each starts on a new page when it does not fit in
// what is left, and one taller than a page starts a page and runs over the
// next. Read back page by page from the PDF.
TEST(Pdf, GroupsKeptTogetherStartANewPageWhenTheyDoNotFit) {
  // The row counts are chosen for the 271 mm left on an A4 page by two 10 mm margins and the 6 mm
  // footer. Each row takes 10 mm and a group's header and footer 14 more, so A and B are 134 mm
  // each, C is 414, taller than a page, and D is 44.
  const std::vector<std::pair<std::string, int>> grupos = {{"A", 12}, {"B", 12}, {"C", 40}, {"D", 3}};
  report::TMemoryDataSource dados({"SITUACAO", "GRUPO", "ITEM"});
  for (const auto& [grupo, linhas] : grupos)
    for (int i = 1; i <= linhas; ++i)
      dados.AddRow({Variant("Emitidas"), Variant(grupo), Variant("Item " + grupo + std::to_string(i))});

  // Builds, exports and reads back one whole report per call, differing only in KeepTogether. Both
  // calls use the same data source, so the second Prepare must find its rows from the first one
  // again. The result holds one text per page, and nothing outside needs the PDF after the return.
  auto paginas = [&](bool juntos) {
    TReport rep;
    rep.Page.Margins = {10, 10, 10, 10};
    rep.AddDataSet("Itens", dados);
    rep.Title.Height = 14;
    rep.Title.AddText({0, 0, 190, 10}, "Itens por grupo");
    rep.PageFooter.Height = 6;
    rep.PageFooter.AddExpression({150, 0, 40, 6}, "'Página ' + Page()");
    auto& itens = rep.AddSection("Itens");
    auto& situacao = itens.AddGroup("SITUACAO");  // not kept: goes along with the first group
    situacao.Header.Height = 7;
    situacao.Header.AddExpression({0, 0, 100, 6}, "'Situação ' + SITUACAO");
    auto& grupo = itens.AddGroup("GRUPO");
    grupo.KeepTogether = juntos;
    grupo.Header.Height = 7;
    grupo.Header.AddExpression({0, 0, 100, 6}, "'Início do grupo ' + GRUPO");
    grupo.Footer.Height = 7;
    grupo.Footer.AddExpression({0, 0, 100, 6}, "'Fim do grupo ' + GRUPO");
    itens.Detail.Height = 10;
    itens.Detail.AddField({10, 0, 100, 6}, "ITEM");
    testing_support::TempDir dir;
    const std::string arquivo = dir.File(juntos ? "juntos.pdf" : "soltos.pdf");
    report::ExportPdf(rep.Prepare(), arquivo);
    std::vector<std::string> textos;
    const std::string info = PdfInfo(arquivo);
    // The 6 skips the label "Pages:"; stoi then passes over the padding blanks and stops at the
    // end of the line. Without the label the total is 0 and the list comes back empty, which the
    // size check on the kept run reports.
    const std::size_t p = info.find("Pages:");
    const int total = p == std::string::npos ? 0 : std::stoi(info.substr(p + 6));
    for (int n = 1; n <= total; ++n) textos.push_back(PdfText(arquivo, n));
    return textos;
  };
  // The page (1-based) whose text has the line; 0 when none has.
  auto pagina = [](const std::vector<std::string>& textos, const std::string& texto) {
    // The search goes from the first page on, so a text found on several pages gives the earliest
    // one.
    for (std::size_t n = 0; n < textos.size(); ++n)
      if (textos[n].find(texto) != std::string::npos) return static_cast<int>(n + 1);
    return 0;
  };

  // Without keeping, B starts at the foot of page 1 and ends on page 2.
  const auto soltos = paginas(false);
  // Title, SITUACAO header and group A use 14 + 7 + 134 = 155 mm, leaving 116. B's header and ten
  // rows take 107 of them; the eleventh row no longer fits and goes to page 2 with the rest.
  EXPECT_EQ(pagina(soltos, "Início do grupo B"), 1);
  EXPECT_EQ(pagina(soltos, "Fim do grupo B"), 2);

  const auto juntos = paginas(true);
  // An ASSERT, since with another page count the expected positions below mean nothing.
  ASSERT_EQ(juntos.size(), 4u);
  const struct {
    const char* grupo;
    int inicio, fim;
  } esperados[] = {{"A", 1, 1}, {"B", 2, 2}, {"C", 3, 4}, {"D", 4, 4}};
  // B needs 134 mm and finds 116, so it moves to page 2 and leaves 137 there. C does not fit in
  // those and starts page 3. Its last 14 rows and footer take 147 mm of page 4, which leaves 124,
  // enough for D's 44 without a new page.
  for (const auto& e : esperados) {
    SCOPED_TRACE(e.grupo);
    EXPECT_EQ(pagina(juntos, std::string("Início do grupo ") + e.grupo), e.inicio);
    EXPECT_EQ(pagina(juntos, std::string("Fim do grupo ") + e.grupo), e.fim);
  }
  EXPECT_EQ(pagina(juntos, "Situação Emitidas"), 1);
  // Every row is printed, the long group's on the two pages it runs over.
  EXPECT_EQ(pagina(juntos, "Item C26"), 3);
  // Page 3 holds C's 7 mm header and 26 rows, 267 of 271 mm, so row 27 is the first on page 4.
  EXPECT_EQ(pagina(juntos, "Item C27"), 4);
  for (const auto& [grupo, linhas] : grupos)
    for (int i = 1; i <= linhas; ++i) EXPECT_NE(pagina(juntos, "Item " + grupo + std::to_string(i)), 0);
}

TEST(Pdf, DocumentPropertiesAndPageSizes) {
  testing_support::TempDir dir;
  auto data = report_test::Sales(60, 3);
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  BuildTwoPageReport(rep);
  const std::string portrait = dir.File("retrato.pdf");
  report::ExportPdf(rep.Prepare(), portrait);
  const std::string info = PdfInfo(portrait);
  // The blanks after each label are part of the match: pdfinfo pads the labels so that the values
  // start in the same column. A4, 210 x 297 mm, is 595 x 842 in points of 1/72 inch.
  for (const char* expected :
       {"Title:           Documento PDF", "Author:          Equipe Trumo", "Subject:         Vendas do mês",
        "Keywords:        vendas; posto", "Creator:         TrumoADM", "Producer:        Motor de relatórios",
        "Pages:           2", "Page size:       595 x 842 pts (A4)"}) {
    EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
  }

  // Only the page setup changes. The report and its data set are prepared a second time, so a
  // Prepare must not use up what the next one needs.
  rep.Page = report::TPageSetup::A4(report::TOrientation::Landscape);
  const std::string landscape = dir.File("paisagem.pdf");
  report::ExportPdf(rep.Prepare(), landscape);
  EXPECT_NE(PdfInfo(landscape).find("842 x 595 pts"), std::string::npos) << PdfInfo(landscape);

  TReport roll;
  // A roll page has a fixed width and grows with its content. In points, 80 mm is 80 / 25.4 * 72 =
  // 227, and the 306 mm of length give 867.
  roll.Page = report::TPageSetup::Roll(80);
  roll.AddDataSet("Vendas", *data);
  roll.AddSection("Vendas").Detail.Height = 5;
  roll.Sections()[0]->Detail.AddField({0, 0, 74, 5}, "PRODUTO");
  const std::string receipt = dir.File("bobina.pdf");
  report::ExportPdf(roll.Prepare(), receipt);
  // 80 mm wide; 3 + 60 * 5 + 3 mm long
  EXPECT_NE(PdfInfo(receipt).find("227 x 867 pts"), std::string::npos) << PdfInfo(receipt);
  // The last row shows that the page grew far enough to hold all 60.
  EXPECT_NE(PdfText(receipt).find("Produto 60"), std::string::npos);
}

TEST(Pdf, ExportReplacesTheFileAndRefusesAFolderThatIsNotThere) {
  testing_support::TempDir dir;
  auto data = report_test::Sales(5, 1);
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  BuildTwoPageReport(rep);
  const std::string file = dir.File("RelPDF.pdf");
  report::ExportPdf(rep.Prepare(), file);
  // The cast is unchecked: it relies on the report title being the first element
  // BuildTwoPageReport adds to the band, and on its being a text. Put another kind of element
  // before it and this line is undefined behaviour.
  auto& title = static_cast<report::TTextElement&>(*rep.Title.Elements()[0]);
  title.Text = "Segunda exportação";
  report::ExportPdf(rep.Prepare(), file);
  const std::string text = PdfText(file);
  EXPECT_NE(text.find("Segunda exportação"), std::string::npos);
  // The old title must be gone, which shows that the second export replaced the content instead of
  // adding to it.
  EXPECT_EQ(text.find("Relatório de Vendas por Grupo"), std::string::npos);

  const std::string missing = dir.File("nao-existe/RelPDF.pdf");
  try {
    report::ExportPdf(rep.Prepare(), missing);
    // FAIL() records the failure and leaves the test; it does not throw, so the handler below
    // never sees it.
    FAIL() << "wrote into a missing folder";
  } catch (const report::EReportError& e) {
    // The message has to carry the full path, so that whoever reads it knows which file could not
    // be written.
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
}

TEST(Pdf, BytesAreTheSameDocument) {
  testing_support::TempDir dir;
  auto data = report_test::Sales(10, 1);
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  BuildTwoPageReport(rep);
  const std::vector<std::uint8_t> bytes = report::ExportPdfToBytes(rep.Prepare());
  // Stops the test before the next line, which would read past the end of a shorter vector.
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");
  const std::string file = dir.File("memoria.pdf");
  // The string is built from iterators, so zero bytes inside the PDF do not cut it short.
  testing_support::WriteFile(file, std::string(bytes.begin(), bytes.end()));
  EXPECT_NE(PdfText(file).find("Produto 10"), std::string::npos);
  EXPECT_NE(PdfInfo(file).find("Author:          Equipe Trumo"), std::string::npos);
}

// A QR Code whose text has the characters of an NFC-e address and accents,
// and a Code 128 of a 44-digit access key, decoded from the rasterised PDF
// and from the page renderer's own image.
TEST(Pdf, QrCodeAndCode128DecodeBack) {
  const std::string url =
      "https://www.sefaz.mt.gov.br/nfce/consultanfce?p=51240112345678000190650010000001231000001234|2|1|1|"
      "3A5F9C2D|Posto São João";
  const std::string key = "51240112345678000190550010000001231000001234";
  report::TMemoryDataSource params({"QRCODE", "CHAVE"});
  params.AddRow({Variant(url), Variant(key)});
  TReport rep;
  rep.AddDataSet("Parametros", params);
  rep.AddSection("Parametros");
  rep.Title.Height = 120;
  // The QR Code names its field with the data set and the Code 128 below without it; both ways
  // must find the same row.
  auto& qr = rep.Title.AddBarcode(report::TBarcodeKind::QRCode, {10, 10, 45, 45}, "Parametros.QRCODE");
  qr.Name = "ImgQrCode";
  qr.QuietZone = 1;
  rep.Title.AddBarcode(report::TBarcodeKind::Code128, {10, 80, 120, 15}, "CHAVE");

  testing_support::TempDir dir;
  const std::string file = dir.File("simbolos.pdf");
  const TPreparedReport prepared = rep.Prepare();
  report::ExportPdf(prepared, file);
  const QImage page = report_test::PdfPageImage(file, 1, 200);
  ASSERT_FALSE(page.isNull());
  // With the 10 mm margins the QR Code covers 20 to 65 mm across and down, well inside the top
  // left quarter, which ends at 105 x 148 mm.
  EXPECT_EQ(report_test::DecodeQr(page.copy(0, 0, page.width() / 2, page.height() / 2)), url);
  // The bars lie 90 to 105 mm down the page. This strip runs from about 74 to 173 mm, so it holds
  // them whole and leaves out the QR Code, which ends at 65.
  const QImage bars = page.copy(0, page.height() / 4, page.width(), page.height() / 3);
  EXPECT_EQ(report_test::DecodeCode128(bars), key);

  report::TPageRenderer renderer;
  // Pages is indexed from 0, while the PDF helpers count from 1. Here each reader gets the whole
  // page and has to find its symbol beside the other one.
  const QImage rendered = renderer.Render(prepared.Pages[0], 150);
  EXPECT_EQ(report_test::DecodeQr(rendered), url);
  EXPECT_EQ(report_test::DecodeCode128(rendered), key);
}

// A text in a frame just as wide as the layout measured it (the time of a
// title's corner, a caption right-aligned over its column) is whole in the
// preview at every zoom and on a printer, as in the PDF: every device draws
// the width the layout measured, not the one its dots make of the glyphs.
TEST(Pdf, ATextAsWideAsItsFrameStaysInsideItOnEveryDevice) {
  report::detail::TTextMeasurer medida;
  TReport rep;
  rep.Title.Height = 80;
  double y = 0;
  for (const char* texto : {"20:02:03", "NO BALCÃO", "VENDA BRUTA", "Data: 05/03/2024 10:00:00", "R$ 1.234.567,89"})
    for (bool negrito : {false, true})
      for (report::THAlign alinhamento : {report::THAlign::Right, report::THAlign::Left, report::THAlign::Center}) {
        report::TFont fonte;
        fonte.Size = 8;
        fonte.Bold = negrito;
        // The huge limit keeps the text from wrapping, so the first line is the whole text. It
        // must be measured with the same font the element gets below, or the frame would no longer
        // be an exact fit.
        const double largura = medida.Break(texto, fonte, 1e9, false).front().Width + 1;  // and the padding
        auto& t = rep.Title.AddText({190 - largura, y, largura, 5}, texto);
        t.Font = fonte;
        t.HAlign = alinhamento;
        // Five texts, two weights and three alignments make 30 frames. The last starts at 72.5 mm
        // and ends at 77.5, inside the 80 mm band.
        y += 2.5;
      }
  const TPreparedReport prepared = rep.Prepare();
  const std::vector<std::string> fora = report_test::TextosForaDoQuadro(prepared);
  EXPECT_TRUE(fora.empty()) << testing::PrintToString(fora);
}

TEST(Pdf, PicturesFromBytesFilesAndFields) {
  testing_support::TempDir dir;
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(QColor(220, 0, 0));
  const std::string jpeg = dir.File("logo.jpg");
  ASSERT_TRUE(red.save(QString::fromStdString(jpeg), "JPG"));
  QImage blue(10, 10, QImage::Format_RGB32);
  blue.fill(QColor(0, 0, 220));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  blue.save(&buffer, "PNG");
  // Copied after the save, when the buffer has written the encoded image into the byte array.
  const rtl::Blob pngBytes(png.begin(), png.end());

  report::TMemoryDataSource params({"LOGO"});
  params.AddRow({Variant(pngBytes)});
  TReport rep;
  // No section is added: the title band alone makes the page, and the picture reads its field
  // straight from the data set.
  rep.AddDataSet("Parametros", params);
  rep.Title.Height = 100;
  rep.Title.AddPicture({0, 0, 80, 40}).FileName = jpeg;  // 2:1 fills the box
  auto& fromBytes = rep.Title.AddPicture({100, 0, 40, 40});
  fromBytes.Data = pngBytes;
  auto& fromField = rep.Title.AddPicture({0, 50, 60, 30});  // kept square, centred: x 15..45
  fromField.DataSet = "Parametros";
  fromField.FieldName = "LOGO";
  const std::string file = dir.File("imagens.pdf");
  report::ExportPdf(rep.Prepare(), file);

  const QImage page = report_test::PdfPageImage(file, 1, 100).convertToFormat(QImage::Format_RGB32);
  const double px = 100 / 25.4;
  // Takes millimetres inside the margins, adds the 10 mm margin and turns them into pixels. For
  // example, (40, 20) is 50 x 30 mm on the paper and pixel (196, 118) at 100 dpi.
  auto at = [&](double xMm, double yMm) { return QColor(page.pixel(int((10 + xMm) * px), int((10 + yMm) * px))); };
  // pdftoppm -gray: the red JPEG is mid grey, the blue squares darker, paper white
  const int jpegGray = qGray(QColor(220, 0, 0).rgb()), pngGray = qGray(QColor(0, 0, 220).rgb());
  // The first three points are the centres of the drawn pictures. The expected greys are 75 for
  // red and 34 for blue, so a tolerance of 12 absorbs JPEG loss and rounding and still tells the
  // two apart.
  EXPECT_NEAR(at(40, 20).red(), jpegGray, 12);
  EXPECT_NEAR(at(120, 20).red(), pngGray, 12);
  EXPECT_NEAR(at(30, 65).red(), pngGray, 12);
  EXPECT_GT(at(5, 65).red(), 240);  // beside the proportional picture
}

// The printer path, printing to a file as the print dialog allows.
TEST(Printer, PrintsAllPagesAndCopies) {
  testing_support::TempDir dir;
  auto data = report_test::Sales(60, 3);
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  BuildTwoPageReport(rep);
  const TPreparedReport prepared = rep.Prepare();
  report::TPrintOptions options;
  options.OutputFile = dir.File("impresso.pdf");
  options.Copies = 2;
  ASSERT_TRUE(report::PrintReport(prepared, options));
  const std::string info = PdfInfo(options.OutputFile);
  // Two pages in two copies: when printing to a file, the copies are written out as further pages.
  EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
  const std::string text = PdfText(options.OutputFile);
  EXPECT_NE(text.find("Relatório de Vendas por Grupo"), std::string::npos);
  // The copies repeat the prepared pages, so the total in the footer stays 2 although the file has
  // 4 pages.
  EXPECT_NE(text.find("2/2"), std::string::npos);

  report::TPrintOptions missing;
  // An unknown printer name must raise the report's own error, not fall back on another printer.
  missing.PrinterName = "Impressora Que Não Existe";
  EXPECT_THROW(report::PrintReport(prepared, missing), report::EReportError);
}

}  // namespace
