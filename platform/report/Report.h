#pragma once
// A banded report: page setup, named datasets, report-level bands and
// sections of detail rows. Prepare() lays it out into pages (PreparedReport.h)
// that ReportOutput.h sends to the preview, the printer, PDF or XLSX.
//
// Order on the pages: the title (first page only), then on every page the
// page header at the top and the page footer at the bottom; between them the
// sections one after another (see Section.h), then the summary.
//
// Unqualified field names in a report-level band refer to the band's DataSet,
// or else to the main dataset (the first section's). A dataset that is not
// being iterated by a section reads its first row, so single-row datasets
// (the company, the parameters of a document) can be used anywhere as
// Name.FIELD. Expressions are described in Expression.h.
//
//   report::TReport rep;
//   rep.AddDataSet("Vendas", source);
//   rep.Title.Height = 12;
//   rep.Title.AddText({0, 0, 190, 8}, "Relatório de Vendas").Font.Bold = true;
//   auto& vendas = rep.AddSection("Vendas");
//   auto& grupo = vendas.AddGroup("GRUPO");
//   grupo.Header.Height = 6;
//   grupo.Header.AddExpression({0, 0, 100, 6}, "'Grupo: ' + GRUPO");
//   vendas.Detail.Height = 5;
//   vendas.Detail.AddField({0, 0, 120, 5}, "DESCRICAO");
//   vendas.Detail.AddField({120, 0, 30, 5}, "VALOR", "###,###,##0.00");
//   grupo.Footer.Height = 6;
//   grupo.Footer.AddExpression({120, 0, 30, 6}, "Sum(VALOR)", "###,###,##0.00");
//   rep.PageFooter.Height = 6;
//   rep.PageFooter.AddExpression({150, 0, 40, 6}, "Page() + '/' + TotalPages()");
//   report::TPreparedReport pages = rep.Prepare();

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DocumentInfo.h"
#include "platform/report/PageSetup.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Section.h"
#include "platform/rtl/Variant.h"

namespace report {

class TReport {
public:
  TReport();
  ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  std::string Name;
  TPageSetup Page = TPageSetup::A4();
  TDocumentInfo Info;

  TBand Title;
  TBand PageHeader;
  TBand PageFooter;  // fixed height: its elements do not stretch it
  TBand Summary;

  TSection& AddSection(std::string dataSet);
  const std::vector<std::unique_ptr<TSection>>& Sections() const { return sections_; }

  // Dataset names are case-insensitive; adding a name again replaces it.
  // The first form does not take ownership: the source must outlive Prepare.
  void AddDataSet(std::string name, TDataSource& source);
  void AddDataSet(std::string name, std::unique_ptr<TDataSource> source);
  TDataSource* FindDataSet(std::string_view name) const;

  // Report variables, read by name in expressions (a dataset field of the
  // same name wins). Names are case-insensitive.
  void SetVariable(const std::string& name, rtl::Variant value);
  const rtl::Variant* FindVariable(std::string_view name) const;
  const std::vector<std::pair<std::string, rtl::Variant>>& Variables() const { return variables_; }

  // Called before each band and each element is laid out, once per row for
  // the bands of a section: it may change Visible, texts and pictures of the
  // object (changes stay in the model). Changing an expression takes effect
  // at the next preparation.
  std::function<void(TReportObject&)> OnBeforePrint;

  // The band or element of that name (case-insensitive), or nullptr.
  TReportObject* FindObject(std::string_view name);

  // The first section's dataset name; empty without sections.
  std::string MainDataSet() const;
  // True when the main dataset is not registered or has no row.
  bool IsEmpty() const;

  // Lays the report out. Raises EReportError for a design fault (an unknown
  // dataset, field or function, a bad expression, a missing picture file).
  TPreparedReport Prepare();
  // The same, adding the pages to `target` (page numbers start again at 1).
  void PrepareInto(TPreparedReport& target);

private:
  struct TDataSetEntry;

  std::vector<std::unique_ptr<TSection>> sections_;
  std::vector<TDataSetEntry> dataSets_;
  std::vector<std::pair<std::string, rtl::Variant>> variables_;
};

}  // namespace report
