// What the report screens use: the preview window, and one call that sends a
// report to the chosen output.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <filesystem>

#include "platform/report/screens/PreviewDialog.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/tests/ReportTestSupport.h"
#include "platform/ui/Seams.h"
#include "tests/TestSupport.h"

namespace {

using report::TOutputKind;
using report::TReport;

// Callers declare the data source before the report, so the report is destroyed first and its
// source is still there until then.
void BuildReport(TReport& rep, report::TDataSource& data) {
  rep.Info.Title = "Relatório de Teste";
  rep.AddDataSet("sqlRelatorio", data);
  rep.Title.Height = 10;
  rep.Title.AddText({0, 0, 190, 10}, "Relatório de Teste");
  auto& section = rep.AddSection("sqlRelatorio");
  section.Detail.Height = 6;
  section.Detail.AddField({0, 0, 60, 6}, "PRODUTO");
  section.Detail.AddField({60, 0, 30, 6}, "VALOR", "###,###,##0.00");
}

TEST(Preview, NavigatesPagesAndZooms) {
  // 120 rows of 6 mm need 720 mm, more than two A4 sheets of 297 mm can hold, so there is a middle
  // page to navigate through.
  auto data = report_test::Sales(120, 2);
  TReport rep;
  BuildReport(rep, *data);
  const report::TPreparedReport prepared = rep.Prepare();
  ASSERT_GE(prepared.PageCount(), 3);
  report::TPreviewDialog dialog(prepared, {});
  dialog.resize(800, 600);
  auto* label = dialog.findChild<QLabel*>("lblPagina");
  auto* next = dialog.findChild<QToolButton*>("btnProxima");
  auto* last = dialog.findChild<QToolButton*>("btnUltima");
  auto* prior = dialog.findChild<QToolButton*>("btnAnterior");
  auto* view = dialog.findChild<QLabel*>("lblVisualizacao");
  ASSERT_TRUE(label && next && last && prior && view);
  const QString total = QString::number(prepared.PageCount());

  EXPECT_EQ(label->text(), "Página 1 de " + total);
  EXPECT_FALSE(prior->isEnabled());
  next->click();
  EXPECT_EQ(dialog.PageIndex(), 1);
  last->click();
  EXPECT_EQ(label->text(), "Página " + total + " de " + total);
  EXPECT_FALSE(next->isEnabled());
  // Page indexes start at 0, and one past the end stops at the last page instead of failing.
  dialog.GoToPage(99);
  EXPECT_EQ(dialog.PageIndex(), prepared.PageCount() - 1);

  dialog.SetZoom(100);
  const int width100 = view->pixmap().width();
  // At 100% the pixmap has 96 pixels per inch: 210 mm / 25.4 * 96 is about 794 pixels. The
  // tolerance of 2 leaves room for rounding.
  EXPECT_NEAR(width100, 210 / 25.4 * 96, 2);
  dialog.SetZoom(200);
  EXPECT_NEAR(view->pixmap().width(), 2 * width100, 2);
  auto* zoom = dialog.findChild<QComboBox*>("cbxZoom");
  ASSERT_TRUE(zoom);
  // Changing the index from code does not make a QComboBox emit activated, so the signal is
  // emitted by hand to act as the user's choice.
  emit zoom->activated(1);  // whole page
  EXPECT_LT(view->pixmap().height(), dialog.height());
}

// "Largura da página" fits the page to the view the window shows, not to
// the size the view had before the window was laid out; a new window size
// fits it again, and "Página inteira" shows the whole page.
TEST(Preview, PageWidthFitsThePageToTheShownView) {
  auto data = report_test::Sales(120, 2);
  TReport rep;
  BuildReport(rep, *data);
  const report::TPreparedReport prepared = rep.Prepare();
  report::TPreviewDialog dialog(prepared, {});
  dialog.resize(900, 700);
  dialog.show();
  // The resize and layout events are handled here; before that the viewport does not have its
  // final width and the comparison below would measure the wrong size.
  QApplication::processEvents();
  auto* scroll = dialog.findChild<QScrollArea*>("scrPagina");
  auto* view = dialog.findChild<QLabel*>("lblVisualizacao");
  ASSERT_TRUE(scroll && view);
  const auto largura = [&] { return view->pixmap().width(); };
  const int vista = scroll->viewport()->width();
  // The page must fill more than nine tenths of the view without passing its edge: in a view 880
  // pixels wide, between 793 and 880.
  EXPECT_GT(largura(), vista * 9 / 10) << "a thumbnail of " << largura() << " pixels in a view of " << vista;
  EXPECT_LE(largura(), vista);
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());

  const int antes = largura();
  dialog.resize(1200, 800);
  QApplication::processEvents();
  EXPECT_GT(largura(), antes);
  EXPECT_LE(largura(), scroll->viewport()->width());

  emit dialog.findChild<QComboBox*>("cbxZoom")->activated(1);  // "Página inteira"
  QApplication::processEvents();
  // The page must fit in height but still use it: in a viewport 700 pixels high, the pixmap has to
  // be between 561 and 700.
  EXPECT_LE(view->pixmap().height(), scroll->viewport()->height());
  EXPECT_GT(view->pixmap().height(), scroll->viewport()->height() * 8 / 10);
}

// The screen output goes through the modal seam, so a test answers it; the
// print button opens the print dialog through the same seam.
TEST(SendReport, ScreenShowsThePreviewModally) {
  auto data = report_test::Sales(10, 1);
  TReport rep;
  BuildReport(rep, *data);
  int previews = 0, printDialogs = 0;
  // The handler runs nested: while it is answering the preview, the click on the print button
  // brings the print dialog back into this same function. The dialog type decides which answer
  // applies, and the counters show that each came once.
  ui::ScopedModalHandler modal([&](QDialog& dialog) -> std::optional<int> {
    if (qobject_cast<QPrintDialog*>(&dialog)) {
      ++printDialogs;
      return QDialog::Rejected;
    }
    auto* preview = dynamic_cast<report::TPreviewDialog*>(&dialog);
    if (!preview) return QDialog::Rejected;
    ++previews;
    EXPECT_EQ(preview->windowTitle(), "Relatório de Teste");
    EXPECT_EQ(preview->PageCount(), 1);
    // The click returns after the nested print dialog was rejected, so both counters are final
    // when SendReport comes back.
    preview->findChild<QToolButton*>("btnImprimir")->click();
    return QDialog::Rejected;
  });
  report::TOutputRequest request;
  request.Kind = TOutputKind::Screen;
  // Closing the preview counts as a report shown, even though the handler answers Rejected;
  // compare the printer case, where Rejected means false.
  EXPECT_TRUE(report::SendReport(rep, request));
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(printDialogs, 1);
}

TEST(SendReport, PrinterDialogCancelledPrintsNothing) {
  auto data = report_test::Sales(10, 1);
  TReport rep;
  BuildReport(rep, *data);
  testing_support::TempDir dir;
  ui::ScopedModalHandler modal([](QDialog&) -> std::optional<int> { return QDialog::Rejected; });
  report::TOutputRequest request;
  request.Kind = TOutputKind::Printer;
  request.Print.ShowDialog = true;
  // With an output file set, PrintOnPrinter skips its checks for a named or default printer, so
  // the test runs on a machine that has none. The dialog is rejected before the file replacement
  // is created, which is why no file may appear.
  request.Print.OutputFile = dir.File("impressao.pdf");
  EXPECT_FALSE(report::SendReport(rep, request));
  EXPECT_FALSE(std::filesystem::exists(request.Print.OutputFile));
}

TEST(SendReport, PdfAndXlsxFilesWithTheGivenProperties) {
  auto data = report_test::Sales(10, 1);
  TReport rep;
  BuildReport(rep, *data);
  testing_support::TempDir dir;
  report::TOutputRequest pdf;
  pdf.Kind = TOutputKind::Pdf;
  pdf.FileName = dir.File("RelPDF.pdf");
  // The report's own title is "Relatório de Teste". A different one here shows that the properties
  // of the request are what reach the file.
  pdf.Info.Title = "Documento PDF";
  pdf.Info.Author = "Autor do Sistema";
  ASSERT_TRUE(report::SendReport(rep, pdf));
  const std::string info = report_test::PdfInfo(pdf.FileName);
  EXPECT_NE(info.find("Title:           Documento PDF"), std::string::npos) << info;
  EXPECT_NE(info.find("Author:          Autor do Sistema"), std::string::npos) << info;
  // "Produto 10" is the last of the ten rows, so finding it shows that the rows were written to
  // the end.
  EXPECT_NE(report_test::PdfText(pdf.FileName).find("Produto 10"), std::string::npos);

  report::TOutputRequest xlsx;
  xlsx.Kind = TOutputKind::Xlsx;
  xlsx.FileName = dir.File("RelExcel.xlsx");
  ASSERT_TRUE(report::SendReport(rep, xlsx));
  EXPECT_GT(std::filesystem::file_size(xlsx.FileName), 0u);

  // The report has no dataset of this name, so the export has to refuse it with the report's
  // error.
  xlsx.XlsxDataSet = "Outro";
  EXPECT_THROW(report::SendReport(rep, xlsx), report::EReportError);
}

TEST(SendReport, EmptyResultIsRefusedForEveryOutput) {
  // The source knows both fields the report uses and has no rows, so emptiness is the one reason
  // left for a refusal.
  report::TMemoryDataSource empty({"PRODUTO", "VALOR"});
  TReport rep;
  BuildReport(rep, empty);
  testing_support::TempDir dir;
  int modals = 0;
  ui::ScopedModalHandler modal([&](QDialog&) -> std::optional<int> {
    ++modals;
    return QDialog::Rejected;
  });
  for (TOutputKind kind : {TOutputKind::Screen, TOutputKind::Printer, TOutputKind::Pdf, TOutputKind::Xlsx}) {
    report::TOutputRequest request;
    request.Kind = kind;
    request.FileName = dir.File("saida");
    try {
      report::SendReport(rep, request);
      // ADD_FAILURE lets the loop go on to the remaining outputs, where FAIL would leave the test
      // at the first one.
      ADD_FAILURE() << "output " << static_cast<int>(kind) << " accepted an empty report";
    } catch (const report::EReportEmpty& e) {
      EXPECT_STREQ(e.what(), "Não existe informação para este relatório");
    }
  }
  // The refusal has to come before any window opens or any file is created, whatever the output.
  EXPECT_EQ(modals, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("saida")));
}

}  // namespace
