#pragma once
// One call for the report screens: prepare the report and send it where the
// user asked (screen preview, printer, PDF file, XLSX file).
//
//   report::TOutputRequest request;
//   request.Kind = report::TOutputKind::Pdf;
//   request.FileName = folder + "/RelPDF.pdf";
//   request.Info.Author = ...;
//   report::SendReport(rep, request);  // EReportEmpty when there is no row

#include <string>

#include "platform/report/DocumentInfo.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/report/Report.h"

namespace report {

enum class TOutputKind { Screen, Printer, Pdf, Xlsx };

struct TOutputRequest {
  TOutputKind Kind = TOutputKind::Screen;
  std::string FileName;  // the PDF or XLSX file, replaced when it exists
  TPrintOptions Print;   // printer and the preview's print button
  TPreviewZoom Zoom = TPreviewZoom::PageWidth;
  // Document properties of the PDF or XLSX; fields left empty take the
  // report's own (TReport::Info).
  TDocumentInfo Info;
  // The dataset an XLSX export writes; empty: the report's main dataset.
  std::string XlsxDataSet;
};

// Raises EReportEmpty when the report's main dataset has no row (nothing is
// prepared or written), EReportError for any other fault. Returns false when
// the user cancelled the print dialog.
bool SendReport(TReport& report, const TOutputRequest& request);

// The same for pages already prepared (several reports gathered with
// TReport::PrepareInto); an XLSX request is refused with EReportError, as
// it needs a dataset.
bool SendPrepared(TPreparedReport& prepared, const TOutputRequest& request);

}  // namespace report
