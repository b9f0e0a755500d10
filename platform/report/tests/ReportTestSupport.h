#pragma once
// Helpers of the report tests: sample data, the texts of prepared pages, and
// independent read-backs of the outputs (poppler's pdftotext, pdfinfo and
// pdftoppm; zxing-cpp's reader).

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/MemoryDataSource.h"
#include "platform/report/PreparedReport.h"

namespace report_test {

// The money mask of the sample reports.
inline constexpr const char* kMoney = "###,###,##0.00";

// Fields GRUPO, PRODUTO, QTD (integer), VALOR (money), DATA (date); rows
// sorted by group, `groups` groups of equal size, VALOR of row i = i + 1.
std::unique_ptr<report::TMemoryDataSource> Sales(int rows, int groups);

// Every text line of a page, top to bottom as laid out.
std::vector<std::string> PageLines(const report::TPreparedPage& page);
std::string AllText(const report::TPreparedReport& report);
bool PageHas(const report::TPreparedPage& page, const std::string& text);

// Runs a tool and returns what it printed; fails the test when it cannot run.
std::string Run(const std::string& program, const std::vector<std::string>& arguments);
std::string PdfText(const std::string& pdf);           // pdftotext -layout
std::string PdfText(const std::string& pdf, int page);  // one page
std::string PdfInfo(const std::string& pdf);
QImage PdfPageImage(const std::string& pdf, int page, int dpi);

// The text of the first symbol found; empty when none decodes.
std::string DecodeQr(const QImage& image);
std::string DecodeCode128(const QImage& image);

}  // namespace report_test
