/*
 * Builds a small sales table for report tests and reads finished reports back as text, images or
 * decoded symbols. Prepared pages are walked directly in memory, while PDF files go through
 * command line tools started by one runner, which records a test failure and returns an empty
 * string when a tool fails. A page image made this way can go on to the decoders, which share one
 * routine and differ only in the symbol format.
 */
#include "platform/report/tests/ReportTestSupport.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/rtl/DateTime.h"

namespace report_test {

std::unique_ptr<report::TMemoryDataSource> Sales(int rows, int groups) {
  auto source = std::make_unique<report::TMemoryDataSource>(
      std::vector<std::string>{"GRUPO", "PRODUTO", "QTD", "VALOR", "DATA"});
  // The inner max avoids a division by zero, the outer one a zero group size when rows are fewer
  // than groups. With 10 rows and 3 groups this gives 3; row index 9 would fall in a fourth group,
  // but the cap below keeps it in the third, which then holds 4 rows.
  const int perGroup = std::max(1, rows / std::max(1, groups));
  for (int i = 0; i < rows; ++i) {
    const int group = std::min(groups - 1, i / perGroup);
    source->AddRow({rtl::Variant("Grupo " + std::to_string(group + 1)), rtl::Variant("Produto " + std::to_string(i + 1)),
                    rtl::Variant(i % 5 + 1), rtl::Variant(rtl::Currency::FromInt(i + 1)),
                    rtl::Variant(rtl::TDateTime::EncodeDate(2024, 1, 1 + i % 28))});
  }
  return source;
}

std::vector<std::string> PageLines(const report::TPreparedPage& page) {
  std::vector<std::string> lines;
  for (const report::TPreparedItem& item : page.Items) {
    if (const auto* text = std::get_if<report::TPreparedText>(&item)) {
      for (const report::TPreparedLine& line : text->Lines) lines.push_back(line.Text);
    }
  }
  return lines;
}

std::string AllText(const report::TPreparedReport& report) {
  std::string all;
  for (const auto& page : report.Pages) {
    for (const auto& line : PageLines(page)) all += line + "\n";
  }
  return all;
}

// The whole line must match, so "Grupo 1" is not found in a line "Grupo 10".
bool PageHas(const report::TPreparedPage& page, const std::string& text) {
  for (const auto& line : PageLines(page)) {
    if (line == text) return true;
  }
  return false;
}

std::string Run(const std::string& program, const std::vector<std::string>& arguments) {
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  QProcess process;
  process.start(QString::fromStdString(program), args);
  // The wait also returns false when the program never started or ran past 60 seconds.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    ADD_FAILURE() << program << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return process.readAllStandardOutput().toStdString();
}

std::string PdfText(const std::string& pdf) { return Run("pdftotext", {"-layout", pdf, "-"}); }

std::string PdfText(const std::string& pdf, int page) {
  return Run("pdftotext", {"-layout", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
}

std::string PdfInfo(const std::string& pdf) { return Run("pdfinfo", {pdf}); }

QImage PdfPageImage(const std::string& pdf, int page, int dpi) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath("page");
  // With -singlefile no page number is added to the name, so the path loaded below is exact. The
  // load must happen before dir is destroyed, which deletes the folder.
  Run("pdftoppm", {"-f", std::to_string(page), "-l", std::to_string(page), "-r", std::to_string(dpi), "-gray", "-png",
                   "-singlefile", pdf, prefix.toStdString()});
  return QImage(prefix + ".png");
}

namespace {

std::string Decode(const QImage& image, ZXing::BarcodeFormat format) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  ZXing::DecodeHints hints;
  hints.setFormats(format);
  hints.setTryHarder(true);
  // The view only points into gray, which must outlive the read. The stride is passed because
  // QImage pads its rows to 4 bytes.
  const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                              static_cast<int>(gray.bytesPerLine()));
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  return result.isValid() ? result.text() : std::string();
}

}  // namespace

std::string DecodeQr(const QImage& image) { return Decode(image, ZXing::BarcodeFormat::QRCode); }

std::string DecodeCode128(const QImage& image) { return Decode(image, ZXing::BarcodeFormat::Code128); }

}  // namespace report_test
