/*
 * Sends a prepared report to a printer or a PDF file. PrintOnPrinter picks the target first (file,
 * named printer or default), sets the document name, copies and layout, and may then let the user
 * change them in a modal print dialog. One QPrinter carries these settings through, so page range,
 * copy count and output file name are read back after the dialog. A single painter then draws the
 * pages, and a file gets its final name after the painter has ended. A cancelled dialog returns
 * false; failures checked here raise EReportError.
 */
#include "platform/report/screens/ReportScreens.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>
#include <stdexcept>

#include "platform/report/PageRenderer.h"
#include "platform/report/ReportError.h"
#include "platform/report/detail/GuiApplication.h"
#include "platform/rtl/FileReplace.h"
#include "platform/ui/Seams.h"

namespace report {

namespace {

// The prepared page matched to the nearest paper size a printer knows.
QPageLayout PrinterLayoutOf(const TPreparedPage& page) {
  const bool landscape = page.Width > page.Height;
  // QPageSize describes the sheet upright and QPageLayout turns it, so the sides are swapped
  // before matching: a 297 x 210 page becomes 210 x 297 plus Landscape.
  const QSizeF portrait = landscape ? QSizeF(page.Height, page.Width) : QSizeF(page.Width, page.Height);
  return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

}  // namespace

bool PrintOnPrinter(const TPreparedReport& report, const TPrintOptions& options) {
  if (report.Pages.empty()) throw EReportError("O relatório não tem páginas");
  detail::EnsureGuiApplication();
  QPrinter printer(QPrinter::HighResolution);
  if (!options.OutputFile.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(options.OutputFile));
  } else if (!options.PrinterName.empty()) {
    printer.setPrinterName(QString::fromStdString(options.PrinterName));
    if (!printer.isValid()) throw EReportError("Impressora não encontrada: " + options.PrinterName);
  } else if (QPrinterInfo::defaultPrinter().isNull() && !options.ShowDialog) {
    throw EReportError("Nenhuma impressora padrão configurada");
  }
  printer.setDocName(QString::fromStdString(options.DocumentName.empty() ? report.Info.Title : options.DocumentName));
  printer.setCopyCount(std::max(1, options.Copies));
  printer.setFullPage(true);
  printer.setPageLayout(PrinterLayoutOf(report.Pages.front()));

  int first = 0;
  int last = report.PageCount() - 1;
  if (options.ShowDialog) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
      throw EReportError("O diálogo de impressão precisa da aplicação de telas");
    }
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setMinMax(1, report.PageCount());
    if (ui::ShowModal(dialog) != QDialog::Accepted) return false;
    if (printer.printRange() == QPrinter::PageRange) {
      // The dialog counts pages from 1 and the loop from 0: pages 2 to 4 give first = 1 and last =
      // 3.
      first = std::max(0, printer.fromPage() - 1);
      last = std::min(last, printer.toPage() - 1);
    }
  }

  // Printed to a file: written beside it and renamed when whole.
  std::unique_ptr<rtl::TFileReplacement> arquivo;
  // Read after the dialog, so a file chosen there is replaced the same way as options.OutputFile.
  const std::string destino = printer.outputFileName().toStdString();
  if (!destino.empty()) {
    try {
      arquivo = std::make_unique<rtl::TFileReplacement>(destino);
    } catch (const std::runtime_error& e) {
      throw EReportError(e.what());
    }
    printer.setOutputFileName(QString::fromStdString(arquivo->TemporaryName()));
  }

  QPainter painter;
  if (!painter.begin(&printer)) {
    throw EReportError("Não foi possível iniciar a impressão em " + printer.printerName().toStdString());
  }
  TPageRenderer renderer;
  // Drivers that cannot make copies themselves get the pages again.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  bool firstPage = true;
  for (int copy = 0; copy < copies; ++copy) {
    for (int i = first; i <= last; ++i) {
      if (!firstPage) {
        // QPrinter applies a new layout at the next newPage(), so this order gives page i its own
        // size and orientation.
        printer.setPageLayout(PrinterLayoutOf(report.Pages[i]));
        printer.newPage();
      }
      firstPage = false;
      renderer.Draw(painter, report.Pages[i]);
    }
  }
  if (!painter.end() && arquivo) throw EReportError("Não foi possível gravar o arquivo " + destino);
  if (arquivo) {
    try {
      arquivo->Commit();
    } catch (const std::runtime_error& e) {
      throw EReportError(e.what());
    }
  }
  return true;
}

}  // namespace report
