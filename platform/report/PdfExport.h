#pragma once
// Prepared reports as PDF with real text (fonts embedded, so the text can be
// searched and copied) and the document properties of TPreparedReport::Info
// in both the information dictionary and the XMP metadata.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report/PreparedReport.h"

namespace report {

// Replaces the file only when the whole document was written; raises
// EReportError with the system's reason when the file cannot be written
// (a folder that does not exist, a file locked by a viewer).
void ExportPdf(const TPreparedReport& report, const std::string& fileName);
std::vector<std::uint8_t> ExportPdfToBytes(const TPreparedReport& report);

}  // namespace report
