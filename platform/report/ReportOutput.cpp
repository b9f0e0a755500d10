/*
 * Sends a report to the output the caller chose. SendReport refuses a report without rows, then
 * either writes one dataset straight to an XLSX file, with no pages prepared, or prepares the
 * pages and passes them to SendPrepared, which shows, prints or exports them. The document
 * properties are merged on both paths before anything goes out.
 */
#include "platform/report/ReportOutput.h"

#include "platform/report/PdfExport.h"
#include "platform/report/Preview.h"
#include "platform/report/ReportError.h"
#include "platform/report/XlsxExport.h"

namespace report {

namespace {

// Each property is chosen on its own: a wanted title with an empty author gives the wanted title
// and the report's own author.
TDocumentInfo Merge(const TDocumentInfo& wanted, const TDocumentInfo& own) {
  auto pick = [](const std::string& a, const std::string& b) { return a.empty() ? b : a; };
  return {pick(wanted.Title, own.Title),       pick(wanted.Author, own.Author),
          pick(wanted.Subject, own.Subject),   pick(wanted.Keywords, own.Keywords),
          pick(wanted.Creator, own.Creator),   pick(wanted.Producer, own.Producer)};
}

void CheckFileName(const TOutputRequest& request) {
  if (request.FileName.empty()) throw EReportError("Nome do arquivo de saída não informado");
}

}  // namespace

bool SendReport(TReport& report, const TOutputRequest& request) {
  if (report.IsEmpty()) throw EReportEmpty();
  const TDocumentInfo info = Merge(request.Info, report.Info);

  if (request.Kind == TOutputKind::Xlsx) {
    CheckFileName(request);
    const std::string name = request.XlsxDataSet.empty() ? report.MainDataSet() : request.XlsxDataSet;
    TDataSource* source = report.FindDataSet(name);
    if (!source) throw EReportError("Conjunto de dados não registrado no relatório: '" + name + "'");
    ExportXlsx(*source, request.FileName, {"Dados", info.Title, info.Author});
    return true;
  }

  TPreparedReport prepared = report.Prepare();
  prepared.Info = info;
  return SendPrepared(prepared, request);
}

bool SendPrepared(TPreparedReport& prepared, const TOutputRequest& request) {
  const TDocumentInfo info = Merge(request.Info, prepared.Info);
  // Stored back into the caller's pages, because ExportPdf and PrintReport get no separate
  // properties. A later call with empty fields therefore keeps these values.
  prepared.Info = info;
  switch (request.Kind) {
    case TOutputKind::Screen: ShowPreview(prepared, {info.Title, request.Print, request.Zoom}); return true;
    case TOutputKind::Printer: return PrintReport(prepared, request.Print);
    case TOutputKind::Pdf:
      CheckFileName(request);
      ExportPdf(prepared, request.FileName);
      return true;
    case TOutputKind::Xlsx: throw EReportError("Páginas preparadas não se exportam para planilha");
  }
  return true;
}

}  // namespace report
