/*
 * Turns a report definition and its datasets into pages of positioned items. TEngine first copies
 * the dataset rows into tables and compiles bands, sections and expressions against them. A pass
 * then walks the sections row by row, lays each band out from zero and moves it to the current
 * height of the page; a band that does not fit goes to a new page or is split. The current row of
 * each table, the current band and the current run are shared state read by fields, conditions and
 * aggregates, so they must be set before anything is evaluated.
 */
#include "platform/report/detail/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/report/Expression.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/detail/PictureInfo.h"
#include "platform/report/detail/Symbol.h"
#include "platform/report/detail/TextMeasurer.h"
#include "platform/report/detail/Values.h"
#include "platform/rtl/Strings.h"

namespace report::detail {

using rtl::Variant;

namespace {

// Tolerance for comparing positions, so that sums of heights which differ by rounding alone do not
// push a band to another page or cut a line that just fits.
constexpr double kEpsilon = 1e-6;
// A band that may split is moved whole when less than this is left.
constexpr double kMinSplit = 5;
// The content height assumed for a roll, large enough that bands do not reach its end. EndPage
// later sets the real height from what was printed.
constexpr double kRollLength = 1e9;

// ------------------------------------------------------------ structures

struct TTable {
  std::string Name;
  std::vector<std::string> Fields;
  // Rows[r][f] holds the value of Fields[f]. Current and TRun::Rows store row numbers of this
  // vector.
  std::vector<std::vector<Variant>> Rows;
  int Current = -1;  // -1: the first row
};

// Where a band stands in the report. Aggregate reads it to pick the rows: group headers, group
// footers and details use the boundaries of their group level, while column headers and section
// footers use the whole run.
enum class TBandScope { Report, ColumnHeader, GroupHeader, GroupFooter, Detail, SectionFooter };

struct TCompiledElement {
  // Points to the report's own element, so what a before-print handler changes there, such as
  // visibility or bounds, is seen by the next layout. The compiled expression and the field index
  // are fixed at setup and do not follow such changes.
  TElement* Element = nullptr;
  TExpression Value;  // expression or bar-code content
  int Table = -1;     // field elements and field-bound pictures
  int Field = -1;
  TDisplayMask Mask;  // field and expression elements
};

struct TCompiledBand {
  TBand* Band = nullptr;
  int Table = -1;
  TBandScope Scope = TBandScope::Report;
  // Index into the section's groups, counted from the outermost. In a section band, -1 means no
  // group, and its aggregates cover the whole run.
  int GroupLevel = -1;
  bool FixedHeight = false;
  TExpression PrintWhen;
  std::vector<TCompiledElement> Elements;
  std::vector<std::unique_ptr<TCompiledBand>> Children;
};

struct TCompiledGroup {
  std::string Where;  // names the group in errors
  TExpression Key;
  bool RepeatHeader = false;
  bool KeepTogether = false;
  std::unique_ptr<TCompiledBand> Header;
  std::unique_ptr<TCompiledBand> Footer;
};

struct TCompiledSection {
  TSection* Section = nullptr;
  int Table = -1;
  // Not owned. Sections are held by unique_ptr, so this address stays the same while the tree is
  // being built.
  TCompiledSection* Parent = nullptr;
  // Indexes in the parent's table, paired by position with DetailFields. CompileSection makes sure
  // that both lists have the same length.
  std::vector<int> MasterFields;
  std::vector<int> DetailFields;
  std::unique_ptr<TCompiledBand> ColumnHeader;
  std::unique_ptr<TCompiledBand> Detail;
  std::unique_ptr<TCompiledBand> Footer;
  std::vector<TCompiledGroup> Groups;
  std::vector<std::unique_ptr<TCompiledSection>> Subs;
};

// One pass of a section over its rows (for one master row).
struct TRun {
  TCompiledSection* Section = nullptr;
  // Row numbers in the section's table, in printing order. Position, GroupBegin and GroupEnd index
  // this list and not the table: with Rows 4, 7, 9 and Position 1, the current table row is 7.
  std::vector<int> Rows;
  int Position = 0;
  // Numbered from 1 within a pass. It is part of the key under which aggregates are cached, so two
  // runs of one sub-section do not share their totals.
  int Id = 0;
  // Half-open range of the current group at each level: a group made of the first two rows has
  // begin 0 and end 2.
  std::vector<int> GroupBegin, GroupEnd;
  // True from the moment the group's header has been placed until its footer has been; StartPage
  // repeats the headers of open groups only.
  std::vector<bool> GroupOpen;
  bool HeaderPrinted = false;
};

// A band laid out at y = 0, to be moved where it is placed.
struct TBandLayout {
  double Height = 0;
  std::vector<TPreparedItem> Items;
};

// What one element adds to its band. Item stays empty when nothing is drawn, as for an empty text,
// but the design bounds and the growth still take part in stretching the band.
struct TElementResult {
  std::optional<TPreparedItem> Item;
  double DesignTop = 0;
  double DesignBottom = 0;
  double Growth = 0;
  double Shift = 0;  // down by what stretched above it
  bool StretchToBand = false;
};

// Y counts from the top margin, not from the edge of the sheet. HasBody tells that body content
// already stands on the page; without it a band is not moved to a new page, since that would leave
// a page behind with headers alone.
struct TPageState {
  double Y = 0;
  bool HasBody = false;
};

// A rule has two end points and no bounds, so both are moved. Text lines are relative to their
// bounds and need no change.
void Shift(TPreparedItem& item, double dy) {
  std::visit(
      [dy](auto& i) {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, TPreparedRule>) {
          i.Y1 += dy;
          i.Y2 += dy;
        } else {
          i.Bounds.Top += dy;
        }
      },
      item);
}

// A rule may slant upwards, so its top is the smaller of the two ends: Y1 = 9 and Y2 = 4 give 4.
double ItemTop(const TPreparedItem& item) {
  return std::visit(
      [](const auto& i) {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, TPreparedRule>) return std::min(i.Y1, i.Y2);
        else return i.Bounds.Top;
      },
      item);
}

double ItemBottom(const TPreparedItem& item) {
  return std::visit(
      [](const auto& i) {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, TPreparedRule>) return std::max(i.Y1, i.Y2);
        else return i.Bounds.Bottom();
      },
      item);
}

std::string Describe(const TReportObject& object, const char* kind) {
  return object.Name.empty() ? std::string(kind) : std::string(kind) + " '" + object.Name + "'";
}

// ------------------------------------------------------------ compile scope

class TCompileScope : public TExpressionScope {
public:
  // Keeps references to the tables and variables, which must outlive the scope. The engine creates
  // scopes after Snapshot has filled the tables, because a name is resolved to its position in
  // them.
  TCompileScope(const std::vector<TTable>& tables, const std::vector<std::pair<std::string, Variant>>& variables,
                int defaultTable)
      : tables_(tables), variables_(variables), default_(defaultTable) {}

  int FindDataSet(std::string_view name) const override {
    for (std::size_t i = 0; i < tables_.size(); ++i) {
      if (rtl::SameText(tables_[i].Name, name)) return static_cast<int>(i);
    }
    return -1;
  }
  int DefaultDataSet() const override { return default_; }
  int FindField(int dataSet, std::string_view field) const override {
    // Indexes the tables directly, so dataSet must be a valid table number; ResolveField rejects
    // -1 before it asks.
    const auto& fields = tables_[dataSet].Fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (rtl::SameText(fields[i], field)) return static_cast<int>(i);
    }
    return -1;
  }
  int FindVariable(std::string_view name) const override {
    for (std::size_t i = 0; i < variables_.size(); ++i) {
      if (rtl::SameText(variables_[i].first, name)) return static_cast<int>(i);
    }
    return -1;
  }

private:
  const std::vector<TTable>& tables_;
  const std::vector<std::pair<std::string, Variant>>& variables_;
  int default_;
};

// ------------------------------------------------------------------ engine

class TEngine : public TExpressionContext {
public:
  TEngine(TReport& report, const TDataSetList& dataSets, TLayoutReuse reuse)
      : report_(report), now_(rtl::TDateTime::Now()), reuse_(reuse), measurer_(reuse.TextWidths) {
    Snapshot(dataSets);
    Compile();
  }

  std::vector<TPreparedPage> Run() {
    // The first pass runs with a total of 0, which is enough when no expression asks for the
    // total. Otherwise its page count becomes the total and the whole report is laid out again: 7
    // pages in the first pass make the second one print 7. Before-print handlers are then called
    // in both passes.
    Pass(0);
    if (usesTotalPages_) {
      const int total = static_cast<int>(pages_.size());
      Pass(total);
    }
    return std::move(pages_);
  }

  // ---- expression context
  Variant FieldValue(int dataSet, int field) const override { return Field(dataSet, field); }
  // The position was found while compiling, but the value is read from the report at each
  // evaluation.
  Variant VariableValue(int variable) const override { return report_.Variables()[variable].second; }
  int PageNumber() const override { return pageNumber_; }
  int TotalPages() const override { return totalPages_; }
  int LineNumber() const override { return currentRun_ ? currentRun_->Position + 1 : 0; }
  // Taken once in the constructor, so a time printed on several pages is the same on all of them.
  rtl::TDateTime Now() const override { return now_; }
  Variant Aggregate(const TAggregateCall& call) override;

private:
  // The field on the dataset's current row (its first when no section runs over it).
  const Variant& Field(int dataSet, int field) const {
    static const Variant kNull;
    const TTable& table = tables_[dataSet];
    // When no section runs over the dataset, Current is -1 and row 0 is used, so a title can show
    // fields of the first record. An empty table has no such row and gives null.
    const int row = table.Current >= 0 ? table.Current : (table.Rows.empty() ? -1 : 0);
    return row < 0 ? kNull : table.Rows[row][field];
  }

  // ---- setup
  void Snapshot(const TDataSetList& dataSets);
  void Compile();
  int TableOf(const std::string& name, const std::string& where) const;
  TExpression CompileExpr(const std::string& text, int table, const std::string& where);
  std::unique_ptr<TCompiledBand> CompileBand(TBand& band, int table, TBandScope scope, int level,
                                             const std::string& where);
  std::unique_ptr<TCompiledSection> CompileSection(TSection& section, TCompiledSection* parent);
  std::vector<int> CompileLink(const std::string& fields, int table, const std::string& where) const;
  void ResolveField(const std::string& dataSet, const std::string& field, int table, const std::string& where,
                    TCompiledElement& ce) const;

  // ---- pass
  void Pass(int totalPages);
  void RunSection(TCompiledSection& section, int masterRow);
  std::vector<int> SectionRows(const TCompiledSection& section, int masterRow) const;
  const std::vector<int>& PrintedRows(int table);
  double KeepChain(TCompiledSection& section, TRun& run, int fromLevel, int row);
  double Measure(TCompiledBand& band, TRun& run);
  double MeasureWithChildren(TCompiledBand& band, TRun& run);
  bool StartsGroup(const std::vector<std::vector<Variant>>& keys, int level, int row) const;
  double MeasureGroup(TCompiledSection& section, TRun& run, const std::vector<std::vector<Variant>>& keys, int level);
  // Starts a new page when the group opening at `row` (with what comes
  // before it on the page, `before`) does not fit in what is left.
  void KeepGroupTogether(TCompiledSection& section, TRun& run, const std::vector<std::vector<Variant>>& keys,
                         int row, double before);

  // ---- pages
  void StartPage(bool first);
  void EndPage();
  void NewPage();
  double ContentHeight() const;
  double Bottom() const;
  // Bottom already leaves out the page footer: with Bottom at 265 and Y at 250, a band of 15 still
  // fits and one of 16 does not.
  bool Fits(double height) const { return page_.Y + height <= Bottom() + kEpsilon; }
  void Put(TBandLayout&& layout);
  void Place(TCompiledBand& band, TRun* run, double keepWithNext, bool body = true);
  void PutRepeated(TCompiledBand& band, TRun* run);
  bool ShouldPrint(TCompiledBand& band);  // calls the before-print handler
  bool Passes(TCompiledBand& band);       // visible, and its condition holds
  // A null run marks the bands outside sections: LineNumber is then 0 and aggregates cover the
  // rows printed from their dataset.
  void SetContext(TCompiledBand* band, TRun* run) {
    currentBand_ = band;
    currentRun_ = run;
  }

  // ---- bands and elements
  TBandLayout LayoutBand(TCompiledBand& band, bool notify = true);
  TElementResult LayoutElement(TCompiledElement& element);
  TElementResult LayoutText(const TTextElement& element, const std::string& text);
  TFont FitFont(const TTextElement& element, const std::string& text, double inner);
  std::string Display(TCompiledElement& element, const Variant& value, const std::string& mask);
  TElementResult LayoutPicture(TCompiledElement& element);
  TElementResult LayoutBarcode(TCompiledElement& element);
  std::shared_ptr<const rtl::Blob> LoadPictureFile(const std::string& path);
  TBandLayout Split(TBandLayout& layout, double available) const;
  Variant Evaluate(const TExpression& expression) { return expression.Evaluate(*this); }

  Variant ComputeAggregate(const TAggregateCall& call, TTable& table, const int* rows, std::size_t count);

  TReport& report_;
  rtl::TDateTime now_;
  TLayoutReuse reuse_;
  std::vector<TTable> tables_;
  int mainTable_ = -1;
  bool usesTotalPages_ = false;

  std::unique_ptr<TCompiledBand> title_, pageHeader_, pageFooter_, summary_;
  std::vector<std::unique_ptr<TCompiledSection>> sections_;

  TTextMeasurer measurer_;
  // Encoded symbols by kind, text, quiet zone and error correction. Colour and bounds are not in
  // the key, because LayoutBarcode sets them on a copy.
  std::map<std::tuple<int, std::string, int, int>, TPreparedSymbol> symbols_;
  std::map<std::string, std::shared_ptr<const rtl::Blob>> pictureFiles_;
  std::map<const TPictureElement*, std::shared_ptr<const rtl::Blob>> pictureBytes_;
  std::map<const rtl::Blob*, std::pair<int, int>> pictureSizes_;

  // per pass
  std::vector<TPreparedPage> pages_;
  TPageState page_;
  int pageNumber_ = 0;
  int totalPages_ = 0;
  int runCounter_ = 0;
  // The runs in progress, outermost first. They are locals of nested RunSection calls, and
  // StartPage walks them to repeat their headers.
  std::vector<TRun*> runs_;
  TCompiledBand* currentBand_ = nullptr;
  TRun* currentRun_ = nullptr;
  // The key is the call, the run id and the begin and end positions. Outside a run it is the call,
  // -1, the table and 0; run ids start at 1, so the two forms cannot meet.
  std::map<std::tuple<const void*, int, int, int>, Variant> aggregates_;
  // Kept from one pass to the next, since the printed rows depend on the copied data and the links
  // alone.
  std::map<int, std::vector<int>> printedRows_;
};

// ------------------------------------------------------------ setup

void TEngine::Snapshot(const TDataSetList& dataSets) {
  // Each source is read from its first row to its last here. Later steps use the copies, so
  // passes, aggregates and sub-sections can visit rows in any order without moving a source's
  // cursor.
  for (const auto& [name, source] : dataSets) {
    TTable table;
    table.Name = name;
    const int count = source->FieldCount();
    for (int i = 0; i < count; ++i) table.Fields.push_back(source->FieldName(i));
    for (source->First(); !source->Eof(); source->Next()) {
      std::vector<Variant> row;
      row.reserve(count);
      for (int i = 0; i < count; ++i) row.push_back(source->Value(i));
      table.Rows.push_back(std::move(row));
    }
    tables_.push_back(std::move(table));
  }
}

int TEngine::TableOf(const std::string& name, const std::string& where) const {
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    if (rtl::SameText(tables_[i].Name, name)) return static_cast<int>(i);
  }
  throw EReportError("Conjunto de dados não registrado no relatório: '" + name + "' (" + where + ")");
}

TExpression TEngine::CompileExpr(const std::string& text, int table, const std::string& where) {
  try {
    TExpression result = TExpression::Compile(text, TCompileScope(tables_, report_.Variables(), table));
    // The flag only ever turns on: one expression that needs the total is enough for a second
    // pass.
    usesTotalPages_ = usesTotalPages_ || result.UsesTotalPages();
    return result;
  } catch (const EReportError& e) {
    throw EReportError(std::string(e.what()) + " (" + where + ")");
  }
}

std::unique_ptr<TCompiledBand> TEngine::CompileBand(TBand& band, int table, TBandScope scope, int level,
                                                    const std::string& where) {
  auto compiled = std::make_unique<TCompiledBand>();
  compiled->Band = &band;
  compiled->Table = table;
  compiled->Scope = scope;
  compiled->GroupLevel = level;
  const std::string bandWhere = band.Name.empty() ? where : where + " '" + band.Name + "'";
  compiled->PrintWhen = CompileExpr(band.PrintWhen, table, bandWhere);
  for (const auto& element : band.Elements()) {
    TCompiledElement ce;
    ce.Element = element.get();
    const std::string elementWhere = element->Name.empty() ? bandWhere : bandWhere + ", " + element->Name;
    switch (element->Kind()) {
      case TElementKind::Field: {
        const auto& field = static_cast<const TFieldElement&>(*element);
        ResolveField(field.DataSet, field.FieldName, table, elementWhere, ce);
        break;
      }
      case TElementKind::Expression:
        ce.Value = CompileExpr(static_cast<const TExpressionElement&>(*element).Expression, table, elementWhere);
        break;
      case TElementKind::Barcode:
        ce.Value = CompileExpr(static_cast<const TBarcodeElement&>(*element).Expression, table, elementWhere);
        break;
      case TElementKind::Picture: {
        const auto& picture = static_cast<const TPictureElement&>(*element);
        if (!picture.FieldName.empty()) ResolveField(picture.DataSet, picture.FieldName, table, elementWhere, ce);
        break;
      }
      case TElementKind::Text:
      case TElementKind::Line:
      case TElementKind::Box: break;
    }
    compiled->Elements.push_back(std::move(ce));
  }
  for (const auto& child : band.Children()) {
    // A child takes its parent's table, scope and group level, so an aggregate in it covers the
    // same rows as one in the parent band.
    compiled->Children.push_back(CompileBand(*child, table, scope, level, where + " (filha)"));
  }
  return compiled;
}

void TEngine::ResolveField(const std::string& dataSet, const std::string& field, int table,
                           const std::string& where, TCompiledElement& ce) const {
  // The element's own dataset wins over the band's. A report without sections hands -1 to bands
  // that name no dataset, and a field without a dataset name is then refused.
  ce.Table = dataSet.empty() ? table : TableOf(dataSet, where);
  if (ce.Table < 0) throw EReportError("Campo '" + field + "' sem conjunto de dados (" + where + ")");
  ce.Field = TCompileScope(tables_, report_.Variables(), -1).FindField(ce.Table, field);
  if (ce.Field < 0) {
    throw EReportError("Campo desconhecido '" + tables_[ce.Table].Name + "." + field + "' (" + where + ")");
  }
}

std::vector<int> TEngine::CompileLink(const std::string& fields, int table, const std::string& where) const {
  std::vector<int> result;
  const TCompileScope scope(tables_, report_.Variables(), table);
  for (const std::string& name : rtl::Split(fields, ';')) {
    const std::string trimmed = rtl::Trim(name);
    // Empty parts are skipped, so "ID;SERIE;" gives two fields. The order is kept, because the two
    // lists of a link are matched by position.
    if (trimmed.empty()) continue;
    const int index = scope.FindField(table, trimmed);
    if (index < 0) throw EReportError("Campo de ligação desconhecido '" + trimmed + "' (" + where + ")");
    result.push_back(index);
  }
  return result;
}

std::unique_ptr<TCompiledSection> TEngine::CompileSection(TSection& section, TCompiledSection* parent) {
  auto compiled = std::make_unique<TCompiledSection>();
  const std::string where = "seção " + (section.Name.empty() ? section.DataSet : section.Name);
  compiled->Section = &section;
  compiled->Parent = parent;
  compiled->Table = TableOf(section.DataSet, where);
  const int table = compiled->Table;
  if (parent) {
    compiled->MasterFields = CompileLink(section.MasterFields, parent->Table, where);
    compiled->DetailFields = CompileLink(section.DetailFields, table, where);
    if (compiled->MasterFields.size() != compiled->DetailFields.size()) {
      throw EReportError("Campos de ligação em número diferente (" + where + ")");
    }
  }
  compiled->ColumnHeader = CompileBand(section.ColumnHeader, table, TBandScope::ColumnHeader, -1, where + ", cabeçalho");
  compiled->Footer = CompileBand(section.Footer, table, TBandScope::SectionFooter, -1, where + ", rodapé");
  int level = 0;
  for (const auto& group : section.Groups()) {
    TCompiledGroup cg;
    const std::string groupWhere = where + ", grupo " + (group->Name.empty() ? group->Expression : group->Name);
    if (rtl::Trim(group->Expression).empty()) throw EReportError("Grupo sem expressão (" + groupWhere + ")");
    cg.Where = groupWhere;
    cg.Key = CompileExpr(group->Expression, table, groupWhere);
    cg.RepeatHeader = group->RepeatHeader;
    cg.KeepTogether = group->KeepTogether;
    cg.Header = CompileBand(group->Header, table, TBandScope::GroupHeader, level, groupWhere);
    cg.Footer = CompileBand(group->Footer, table, TBandScope::GroupFooter, level, groupWhere);
    compiled->Groups.push_back(std::move(cg));
    ++level;
  }
  // A detail row's aggregates run over its innermost group.
  compiled->Detail = CompileBand(section.Detail, table, TBandScope::Detail, level - 1, where + ", detalhe");
  for (const auto& sub : section.SubSections()) compiled->Subs.push_back(CompileSection(*sub, compiled.get()));
  return compiled;
}

void TEngine::Compile() {
  // The first section's dataset serves the report bands that name none of their own.
  if (!report_.Sections().empty()) mainTable_ = TableOf(report_.Sections().front()->DataSet, "seção principal");
  auto reportBand = [&](TBand& band, const char* where) {
    const int table = band.DataSet.empty() ? mainTable_ : TableOf(band.DataSet, where);
    return CompileBand(band, table, TBandScope::Report, -1, where);
  };
  title_ = reportBand(report_.Title, "título");
  pageHeader_ = reportBand(report_.PageHeader, "cabeçalho da página");
  pageFooter_ = reportBand(report_.PageFooter, "rodapé da página");
  // Bottom reserves the footer's designed height before the footer is laid out, so the band must
  // not grow when its text stretches.
  pageFooter_->FixedHeight = true;
  summary_ = reportBand(report_.Summary, "sumário");
  for (const auto& section : report_.Sections()) sections_.push_back(CompileSection(*section, nullptr));
}

// ------------------------------------------------------------ aggregates

Variant TEngine::Aggregate(const TAggregateCall& call) {
  const int target = call.DataSet();
  TRun* run = currentRun_;
  // Inside a run over the same dataset, the aggregate covers that run or the current group.
  // Elsewhere, as in a page header, in the summary or while group keys are evaluated with no
  // current band, it covers the rows the report prints from the dataset.
  if (run && currentBand_ && target == run->Section->Table) {
    int begin = 0;
    int end = static_cast<int>(run->Rows.size());
    int level = -1;
    switch (currentBand_->Scope) {
      case TBandScope::GroupHeader:
      case TBandScope::GroupFooter:
      case TBandScope::Detail: level = currentBand_->GroupLevel; break;
      default: break;
    }
    if (level >= 0) {
      begin = run->GroupBegin[level];
      end = run->GroupEnd[level];
    }
    const auto key = std::make_tuple(call.Key(), run->Id, begin, end);
    if (auto it = aggregates_.find(key); it != aggregates_.end()) return it->second;
    // For a group with begin 2 and end 5, the call gets the address of the third entry and a count
    // of 3.
    Variant value = ComputeAggregate(call, tables_[target], run->Rows.data() + begin, end - begin);
    aggregates_.emplace(key, value);
    return value;
  }
  const auto key = std::make_tuple(call.Key(), -1, target, 0);
  if (auto it = aggregates_.find(key); it != aggregates_.end()) return it->second;
  const std::vector<int>& rows = PrintedRows(target);
  Variant value = ComputeAggregate(call, tables_[target], rows.data(), rows.size());
  aggregates_.emplace(key, value);
  return value;
}

Variant TEngine::ComputeAggregate(const TAggregateCall& call, TTable& table, const int* rows, std::size_t count) {
  // The argument reads its fields through the table's current row, so Current moves over the rows
  // and must be put back, also when an error passes through: the band being laid out still needs
  // its own row.
  const int saved = table.Current;
  std::int64_t intSum = 0;
  rtl::Currency moneySum;
  double floatSum = 0;
  bool anyMoney = false, anyFloat = false;
  std::int64_t counted = 0;
  Variant best;
  const TAggregateFunction fn = call.Function();
  try {
    for (std::size_t i = 0; i < count; ++i) {
      table.Current = rows[i];
      const Variant v = call.EvaluateArgument(*this);
      // Nulls are left out of the count as well: 10, null and 20 average 15, not 10.
      if (v.IsNull()) continue;
      ++counted;
      if (fn == TAggregateFunction::Count) continue;
      if (fn == TAggregateFunction::Min || fn == TAggregateFunction::Max) {
        // Only a strictly smaller or larger value takes the place of the best, so the first of
        // several equal values stays.
        const int order = best.IsNull() ? 0 : Compare(v, best);
        if (best.IsNull() || (fn == TAggregateFunction::Min ? order < 0 : order > 0)) best = v;
        continue;
      }
      switch (v.Type()) {
        case rtl::VarType::Integer:
          // Integers are summed exactly, and a sum beyond 64 bits raises an error instead of
          // wrapping round.
          if (__builtin_add_overflow(intSum, *v.Get<std::int64_t>(), &intSum)) {
            throw EReportError("Soma fora do intervalo dos números inteiros");
          }
          break;
        case rtl::VarType::Currency:
          moneySum += *v.Get<rtl::Currency>();
          anyMoney = true;
          break;
        case rtl::VarType::Float:
          floatSum += *v.Get<double>();
          anyFloat = true;
          break;
        default: throw EReportError("Soma ou média de valor não numérico '" + v.AsString() + "'");
      }
    }
  } catch (...) {
    table.Current = saved;
    throw;
  }
  table.Current = saved;

  switch (fn) {
    case TAggregateFunction::Count: return Variant(counted);
    case TAggregateFunction::Min:
    case TAggregateFunction::Max: return best;
    // The kinds met decide the result: one float makes it a float, otherwise one currency makes it
    // a currency, otherwise it is an integer. The integers 1 and 2 with a currency of 1.50 give a
    // currency of 4.50. Without values the sum is the integer 0, while the average is null.
    case TAggregateFunction::Sum:
      if (anyFloat) return Variant(floatSum + moneySum.ToDouble() + static_cast<double>(intSum));
      if (anyMoney) return Variant(moneySum + rtl::Currency::FromInt(intSum));
      return Variant(intSum);
    case TAggregateFunction::Avg:
      if (counted == 0) return {};
      return Variant((floatSum + moneySum.ToDouble() + static_cast<double>(intSum)) / static_cast<double>(counted));
  }
  return {};
}

std::vector<int> TEngine::SectionRows(const TCompiledSection& section, int masterRow) const {
  const TTable& table = tables_[section.Table];
  std::vector<int> rows;
  // Link values are compared only in a sub-section that has link fields. Top-level sections are
  // called with masterRow -1, which is then not used as an index.
  const bool linked = section.Parent && !section.DetailFields.empty();
  for (int r = 0; r < static_cast<int>(table.Rows.size()); ++r) {
    if (linked) {
      const auto& master = tables_[section.Parent->Table].Rows[masterRow];
      bool match = true;
      for (std::size_t k = 0; k < section.DetailFields.size() && match; ++k) {
        match = SameValue(table.Rows[r][section.DetailFields[k]], master[section.MasterFields[k]]);
      }
      if (!match) continue;
    }
    rows.push_back(r);
  }
  return rows;
}

// Lists the rows as often as they are printed: a row shown by two sections, or matched by two
// master rows, appears twice and counts twice in a total. A dataset that no section prints gives
// all its rows.
const std::vector<int>& TEngine::PrintedRows(int table) {
  if (auto it = printedRows_.find(table); it != printedRows_.end()) return it->second;
  std::vector<int> rows;
  bool printed = false;
  // Walk the section tree with the master rows each level prints.
  std::function<void(const TCompiledSection&, const std::vector<int>&)> walk =
      [&](const TCompiledSection& section, const std::vector<int>& ownRows) {
        if (section.Table == table) {
          // Set even when ownRows is empty: a dataset whose section matched no row gives an empty
          // list and not the whole table.
          printed = true;
          rows.insert(rows.end(), ownRows.begin(), ownRows.end());
        }
        for (const auto& sub : section.Subs) {
          std::vector<int> subRows;
          for (int master : ownRows) {
            const auto linked = SectionRows(*sub, master);
            subRows.insert(subRows.end(), linked.begin(), linked.end());
          }
          walk(*sub, subRows);
        }
      };
  for (const auto& section : sections_) walk(*section, SectionRows(*section, -1));
  if (!printed) {
    rows.resize(tables_[table].Rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
  }
  return printedRows_.emplace(table, std::move(rows)).first->second;
}

// ------------------------------------------------------------ pass

void TEngine::Pass(int totalPages) {
  pages_.clear();
  page_ = {};
  pageNumber_ = 0;
  totalPages_ = totalPages;
  runCounter_ = 0;
  runs_.clear();
  // Run ids start again in each pass and the page total differs, so values cached by an earlier
  // pass must not be found.
  aggregates_.clear();
  for (TTable& table : tables_) table.Current = -1;

  StartPage(true);
  for (const auto& section : sections_) RunSection(*section, -1);
  // By now each table is back at -1, so fields in the summary show the first record, while its
  // aggregates cover the printed rows.
  Place(*summary_, nullptr, 0);
  EndPage();
}

bool TEngine::StartsGroup(const std::vector<std::vector<Variant>>& keys, int level, int row) const {
  if (row == 0) return true;
  // A change at an outer level starts the inner groups too: with outer keys A, A, B and inner keys
  // x, x, x, the inner group starts at positions 0 and 2. The row here is a position in the run,
  // not a table row.
  for (int h = 0; h <= level; ++h) {
    if (!SameValue(keys[h][row - 1], keys[h][row])) return true;
  }
  return false;
}

// The headers that open at `row` from `fromLevel` down, and the row itself,
// as they will be laid out: a row that stretches must not leave its headers
// alone at the foot of a page.
double TEngine::KeepChain(TCompiledSection& section, TRun& run, int fromLevel, int row) {
  double height = 0;
  for (int g = fromLevel; g < static_cast<int>(section.Groups.size()); ++g) {
    // A group that was already running has its begin before this row, so its header is not
    // counted.
    if (run.GroupBegin[g] == row) height += Measure(*section.Groups[g].Header, run);
  }
  return height + Measure(*section.Detail, run);
}

// The height of a band on the current row, without placing it. The
// before-print handler is not called: it runs once per row, when the band is
// placed.
double TEngine::Measure(TCompiledBand& band, TRun& run) {
  // Conditions, line numbers and aggregates read the context, so it is switched to this band for
  // the measurement and then restored for the caller.
  TCompiledBand* savedBand = currentBand_;
  TRun* savedRun = currentRun_;
  SetContext(&band, &run);
  // A band that is empty or does not pass its condition takes no space, so it counts as 0 in the
  // heights to keep together.
  const double height = band.Band->IsEmpty() || !Passes(band) ? 0 : LayoutBand(band, false).Height;
  SetContext(savedBand, savedRun);
  return height;
}

double TEngine::MeasureWithChildren(TCompiledBand& band, TRun& run) {
  double height = Measure(band, run);
  for (const auto& child : band.Children) height += MeasureWithChildren(*child, run);
  return height;
}

// The height of the group of `level` that opens at the run's current
// boundaries: its header, every row with the inner groups' headers and
// footers, and its footer. Rows of sub-sections are not counted.
double TEngine::MeasureGroup(TCompiledSection& section, TRun& run, const std::vector<std::vector<Variant>>& keys,
                             int level) {
  TTable& table = tables_[section.Table];
  // The loop moves the run over rows that are not printed yet, so row and position are saved here
  // and restored before printing goes on.
  const int savedRow = table.Current, savedPosition = run.Position;
  const int groups = static_cast<int>(section.Groups.size());
  const int count = static_cast<int>(run.Rows.size());
  const int begin = run.GroupBegin[level], end = run.GroupEnd[level];
  double height = 0;
  for (int i = begin; i < end; ++i) {
    table.Current = run.Rows[i];
    run.Position = i;
    // Follows the boundary rules of RunSection. The group's first row counts its own header and
    // all inner ones, and its last row counts all their footers. In between, an inner header
    // counts where its group starts, and an inner footer where the next row starts another.
    for (int g = level; g < groups; ++g)
      if (i == begin || StartsGroup(keys, g, i)) height += MeasureWithChildren(*section.Groups[g].Header, run);
    height += MeasureWithChildren(*section.Detail, run);
    for (int g = groups - 1; g >= level; --g)
      if (i + 1 == end || (i + 1 < count && StartsGroup(keys, g, i + 1)))
        height += MeasureWithChildren(*section.Groups[g].Footer, run);
  }
  table.Current = savedRow;
  run.Position = savedPosition;
  return height;
}

void TEngine::KeepGroupTogether(TCompiledSection& section, TRun& run, const std::vector<std::vector<Variant>>& keys,
                                int row, double before) {
  // On a page without body content a new page would not help, so a group taller than a page starts
  // where it is and runs on to the next ones.
  if (!page_.HasBody) return;
  for (int g = 0; g < static_cast<int>(section.Groups.size()); ++g) {
    if (run.GroupBegin[g] != row) continue;
    // The outermost group kept together that opens here decides; the
    // headers of outer groups opening with it go along.
    if (!section.Groups[g].KeepTogether) {
      before += MeasureWithChildren(*section.Groups[g].Header, run);
      continue;
    }
    // With 50 left, a column header of 6, an outer group header of 8 and a group of 40 need 54, so
    // all of them start on a new page.
    if (!Fits(before + MeasureGroup(section, run, keys, g))) NewPage();
    return;
  }
}

void TEngine::RunSection(TCompiledSection& section, int masterRow) {
  TTable& table = tables_[section.Table];
  TRun run;
  run.Section = &section;
  run.Rows = SectionRows(section, masterRow);
  if (run.Rows.empty()) return;
  run.Id = ++runCounter_;
  const int groups = static_cast<int>(section.Groups.size());
  const int count = static_cast<int>(run.Rows.size());
  run.GroupBegin.assign(groups, 0);
  run.GroupEnd.assign(groups, count);
  run.GroupOpen.assign(groups, false);
  const int saved = table.Current;
  // From here on, a page started by any band may repeat this section's headers; HeaderPrinted and
  // GroupOpen hold them back until they have been placed once.
  runs_.push_back(&run);

  // The keys of all rows are computed before anything prints, because a group's header needs the
  // end of its group, both for its aggregates and for keeping the group together.
  std::vector<std::vector<Variant>> keys(groups, std::vector<Variant>(count));
  SetContext(nullptr, &run);
  for (int i = 0; i < count; ++i) {
    table.Current = run.Rows[i];
    run.Position = i;
    for (int g = 0; g < groups; ++g) {
      try {
        keys[g][i] = Evaluate(section.Groups[g].Key);
      } catch (const EReportError& e) {
        throw EReportError(std::string(e.what()) + " (" + section.Groups[g].Where + ")");
      }
    }
  }
  // Group boundaries of the first row, so that the column header keeps with them.
  for (int g = 0; g < groups; ++g) {
    // With keys A, A, B the scan stops at 2, so the first group gets begin 0 and end 2.
    int end = 1;
    while (end < count && !StartsGroup(keys, g, end)) ++end;
    run.GroupBegin[g] = 0;
    run.GroupEnd[g] = end;
  }

  table.Current = run.Rows[0];
  run.Position = 0;
  // The column header goes with the first group when that is kept together.
  KeepGroupTogether(section, run, keys, 0, MeasureWithChildren(*section.ColumnHeader, run));
  Place(*section.ColumnHeader, &run, KeepChain(section, run, 0, 0));
  // Set only after Place: with the flag set earlier, a page started by Place itself would repeat
  // the header and Place would then print it once more.
  run.HeaderPrinted = true;

  for (int i = 0; i < count; ++i) {
    run.Position = i;
    table.Current = run.Rows[i];
    // The limits of all levels that open here are set before the first header is placed, because
    // an outer header is measured together with the inner ones that follow it.
    for (int g = 0; g < groups; ++g) {
      if (!StartsGroup(keys, g, i)) continue;
      int end = i + 1;
      while (end < count && !StartsGroup(keys, g, end)) ++end;
      run.GroupBegin[g] = i;
      run.GroupEnd[g] = end;
    }
    // The first row was dealt with above, together with the column header.
    if (i > 0) KeepGroupTogether(section, run, keys, i, 0);
    for (int g = 0; g < groups; ++g) {
      if (run.GroupBegin[g] != i) continue;
      // Open only once placed: a header that starts a page is not repeated there.
      Place(*section.Groups[g].Header, &run, KeepChain(section, run, g + 1, i));
      run.GroupOpen[g] = true;
    }
    Place(*section.Detail, &run, 0);
    for (const auto& sub : section.Subs) {
      // Passes the row number in this table and not the position in the run, since SectionRows
      // reads the link values from the table.
      RunSection(*sub, run.Rows[i]);
      table.Current = run.Rows[i];
    }
    // Groups close from the innermost outwards. A group stays open until its footer is placed, so
    // a footer that moves to a new page finds the repeated headers above it.
    for (int g = groups - 1; g >= 0; --g) {
      if (run.GroupEnd[g] != i + 1) continue;
      Place(*section.Groups[g].Footer, &run, 0);
      run.GroupOpen[g] = false;
    }
  }
  // The run still stands on its last row, so fields in the footer show that record, while
  // aggregates cover the whole run.
  Place(*section.Footer, &run, 0);

  runs_.pop_back();
  // An outer level may be using the same dataset, so the row goes back to where it was; after a
  // top-level section that is -1.
  table.Current = saved;
  SetContext(nullptr, runs_.empty() ? nullptr : runs_.back());
}

// ------------------------------------------------------------ pages

double TEngine::ContentHeight() const {
  if (report_.Page.IsRoll()) return kRollLength;
  const TMargins& m = report_.Page.Margins;
  return report_.Page.PageHeight() - m.Top - m.Bottom;
}

double TEngine::Bottom() const {
  // The footer's room is kept free on each page, even where the footer turns out not to print. A
  // page height of 297 with margins of 10 and 10 and a footer of 12 gives 277 of content and a
  // bottom of 265.
  const double footer = report_.PageFooter.IsEmpty() ? 0 : report_.PageFooter.Height;
  return ContentHeight() - footer;
}

void TEngine::StartPage(bool first) {
  TPreparedPage page;
  page.Width = report_.Page.PageWidth();
  page.Height = report_.Page.PageHeight();
  page.Margins = report_.Page.Margins;
  pages_.push_back(std::move(page));
  ++pageNumber_;
  page_ = {};
  // Tested before any band is placed, because with so little room the splitting in Place could not
  // get a band forward.
  if (Bottom() <= kMinSplit) {
    throw EReportError("As margens e o rodapé da página não deixam espaço para o relatório");
  }

  // A page often starts in the middle of Place, so the context of the band in hand is kept while
  // the headers are laid out with their own.
  TCompiledBand* savedBand = currentBand_;
  TRun* savedRun = currentRun_;
  if (first) Place(*title_, nullptr, 0);
  // The page header does not count as body, so a band too tall for a fresh page is split there
  // rather than moved on once more. On the first page the title stands above this header.
  Place(*pageHeader_, nullptr, 0, false);
  if (!first) {
    // Outer sections come first, each with its column header and then its open groups from the
    // outermost inwards, which is the order of their first printing.
    for (TRun* run : runs_) {
      TCompiledSection& section = *run->Section;
      if (run->HeaderPrinted && section.Section->RepeatColumnHeader) PutRepeated(*section.ColumnHeader, run);
      for (std::size_t g = 0; g < section.Groups.size(); ++g) {
        if (run->GroupOpen[g] && section.Groups[g].RepeatHeader) PutRepeated(*section.Groups[g].Header, run);
      }
    }
  }
  SetContext(savedBand, savedRun);
}

void TEngine::EndPage() {
  TCompiledBand* savedBand = currentBand_;
  TRun* savedRun = currentRun_;
  SetContext(pageFooter_.get(), nullptr);
  const bool roll = report_.Page.IsRoll();
  if (!report_.PageFooter.IsEmpty() && ShouldPrint(*pageFooter_)) {
    TBandLayout layout = LayoutBand(*pageFooter_);
    // On a sheet the footer is set against the bottom margin, whatever height the body reached. On
    // a roll it follows the last band.
    if (!roll) page_.Y = ContentHeight() - layout.Height;
    Put(std::move(layout));
  }
  if (roll) {
    const TMargins& m = report_.Page.Margins;
    // A roll ends where its content does: margins of 3 and 3 around 120 of printed bands give a
    // height of 126.
    pages_.back().Height = m.Top + page_.Y + m.Bottom;
  }
  SetContext(savedBand, savedRun);
}

void TEngine::NewPage() {
  EndPage();
  StartPage(false);
}

void TEngine::Put(TBandLayout&& layout) {
  auto& items = pages_.back().Items;
  for (TPreparedItem& item : layout.Items) {
    Shift(item, page_.Y);
    items.push_back(std::move(item));
  }
  page_.Y += layout.Height;
}

bool TEngine::ShouldPrint(TCompiledBand& band) {
  // The handler runs before the test, so a visibility it changes already counts for this printing
  // of the band.
  if (report_.OnBeforePrint) report_.OnBeforePrint(*band.Band);
  return Passes(band);
}

bool TEngine::Passes(TCompiledBand& band) {
  if (!band.Band->Visible) return false;
  if (!band.PrintWhen.Empty()) {
    try {
      if (!IsTrue(Evaluate(band.PrintWhen))) return false;
    } catch (const EReportError& e) {
      throw EReportError(std::string(e.what()) + " (" + Describe(*band.Band, "banda") + ")");
    }
  }
  return true;
}

void TEngine::PutRepeated(TCompiledBand& band, TRun* run) {
  // Writes without testing the room and without starting a page, since it is called from StartPage
  // itself. It leaves HasBody alone too, so a page that holds only repeated headers still counts
  // as having no body.
  SetContext(&band, run);
  if (band.Band->IsEmpty() || !ShouldPrint(band)) return;
  Put(LayoutBand(band));
}

void TEngine::Place(TCompiledBand& band, TRun* run, double keepWithNext, bool body) {
  SetContext(&band, run);
  // A band that does not print takes its children with it, as they are placed at the end of this
  // method. A band that prints but is empty still places them.
  if (!ShouldPrint(band)) return;
  if (!band.Band->IsEmpty()) {
    TBandLayout layout = LayoutBand(band);
    // keepWithNext is the height that must follow on the same page. With 20 left, a header of 8
    // and 15 to keep with it need 23, so the header moves although it would fit alone.
    if (!Fits(layout.Height + keepWithNext) && page_.HasBody) {
      // When none of these reasons holds, the band stays on this page and the loop below divides
      // it.
      const bool move = band.Band->KeepTogether || keepWithNext > 0 || Bottom() - page_.Y < kMinSplit;
      if (move) {
        NewPage();
        SetContext(&band, run);
        layout = LayoutBand(band);  // page numbers may have changed
      }
    }
    // Each round prints the part that fits and carries the rest to a new page. On pages with 250
    // free, a band of 600 gives parts of 250, 250 and 100, unless a line or a picture moves a cut
    // up.
    while (!Fits(layout.Height)) {
      const double available = Bottom() - page_.Y;
      // No room even on a fresh page (headers fill it): let the band run off
      // the page rather than loop.
      if (available <= kEpsilon) break;
      TBandLayout rest = Split(layout, available);
      Put(std::move(layout));
      page_.HasBody = page_.HasBody || body;
      NewPage();
      SetContext(&band, run);
      layout = std::move(rest);
    }
    Put(std::move(layout));
    page_.HasBody = page_.HasBody || body;
  }
  for (const auto& child : band.Children) Place(*child, run, 0, body);
}

// Cuts a band at `available`: text lines, rules and boxes that cross the
// cut are divided; pictures and symbols move whole to the rest.
TBandLayout TEngine::Split(TBandLayout& layout, double available) const {
  double cut = available;
  for (const TPreparedItem& item : layout.Items) {
    const bool whole = std::holds_alternative<TPreparedPicture>(item) || std::holds_alternative<TPreparedSymbol>(item);
    // The cut can only move up: with 50 available, a picture from 40 to 60 brings it to 40, and
    // the picture goes whole to the rest.
    if (whole && ItemTop(item) < cut && ItemBottom(item) > cut + kEpsilon) cut = std::max(0.0, ItemTop(item));
    if (const auto* text = std::get_if<TPreparedText>(&item)) {
      for (const TPreparedLine& line : text->Lines) {
        // A line reaches from the ascent above its baseline to the descent below it. When the cut
        // falls between the two, it moves up to the top of the line.
        const double top = text->Bounds.Top + line.Baseline - text->Ascent;
        const double bottom = text->Bounds.Top + line.Baseline + text->Descent;
        if (top < cut && bottom > cut + kEpsilon) cut = std::max(0.0, top);
      }
    }
  }
  if (cut <= kEpsilon) cut = available;  // a single item taller than the space: divide it anyway

  TBandLayout first, rest;
  first.Height = cut;
  // A band of 80 cut at 50 leaves a rest of 30.
  rest.Height = std::max(0.0, layout.Height - cut);
  for (TPreparedItem& item : layout.Items) {
    const double top = ItemTop(item), bottom = ItemBottom(item);
    if (bottom <= cut + kEpsilon) {
      first.Items.push_back(std::move(item));
      continue;
    }
    if (top >= cut - kEpsilon) {
      // Moved up by the cut, so that the rest is again a band laid out from zero, which Place can
      // put on the next page or split again.
      Shift(item, -cut);
      rest.Items.push_back(std::move(item));
      continue;
    }
    if (auto* text = std::get_if<TPreparedText>(&item)) {
      TPreparedText upper = *text, lower = *text;
      upper.Lines.clear();
      lower.Lines.clear();
      upper.Bounds.Height = cut - text->Bounds.Top;
      lower.Bounds.Top = 0;
      lower.Bounds.Height = text->Bounds.Bottom() - cut;
      // Baselines are relative to the bounds. With the text at 2 and the cut at 8 the offset is 6,
      // and a line with baseline 9 gets baseline 3 in the rest, whose bounds start at 0.
      const double offset = cut - text->Bounds.Top;
      for (const TPreparedLine& line : text->Lines) {
        if (text->Bounds.Top + line.Baseline + text->Descent <= cut + kEpsilon) {
          upper.Lines.push_back(line);
        } else {
          TPreparedLine moved = line;
          moved.Baseline -= offset;
          lower.Lines.push_back(moved);
        }
      }
      if (!upper.Lines.empty()) first.Items.push_back(std::move(upper));
      if (!lower.Lines.empty()) rest.Items.push_back(std::move(lower));
    } else if (auto* box = std::get_if<TPreparedBox>(&item)) {
      TPreparedBox upper = *box, lower = *box;
      // A box from 2 to 12 cut at 6 becomes one of height 4 here and one of height 6 in the rest,
      // both with the same pen and fill.
      upper.Bounds.Height = cut - box->Bounds.Top;
      lower.Bounds.Top = 0;
      lower.Bounds.Height = box->Bounds.Bottom() - cut;
      first.Items.push_back(upper);
      rest.Items.push_back(lower);
    } else if (auto* rule = std::get_if<TPreparedRule>(&item)) {
      // Only vertical or slanted rules cross a cut; divide at the cut.
      const double t = (cut - rule->Y1) / (rule->Y2 - rule->Y1);
      // For a rule from (0, 2) to (10, 12) and a cut at 6, t is 0.4 and x is 4. The division is
      // sound because a horizontal rule has equal top and bottom and was already given to one side
      // above.
      const double x = rule->X1 + (rule->X2 - rule->X1) * t;
      TPreparedRule upper = *rule, lower = *rule;
      // The higher end goes to the first part, so rules that run down and rules that run up are
      // handled apart and both halves keep their direction.
      if (rule->Y1 <= rule->Y2) {
        upper.X2 = x;
        upper.Y2 = cut;
        lower.X1 = x;
        lower.Y1 = 0;
        lower.Y2 = rule->Y2 - cut;
      } else {
        upper.X1 = x;
        upper.Y1 = cut;
        lower.X2 = x;
        lower.Y2 = 0;
        lower.Y1 = rule->Y1 - cut;
      }
      first.Items.push_back(upper);
      rest.Items.push_back(lower);
    } else {
      // A picture or symbol taller than the whole space stays here, cut off.
      first.Items.push_back(std::move(item));
    }
  }
  layout = std::move(first);
  return rest;
}

// ------------------------------------------------------------ bands

TBandLayout TEngine::LayoutBand(TCompiledBand& band, bool notify) {
  std::vector<TElementResult> results;
  results.reserve(band.Elements.size());
  for (TCompiledElement& element : band.Elements) {
    // Called before Visible is read, so the handler can hide the element for this row. Measuring
    // passes notify as false and takes the element as it stands.
    if (notify && report_.OnBeforePrint) report_.OnBeforePrint(*element.Element);
    if (!element.Element->Visible) continue;
    try {
      results.push_back(LayoutElement(element));
    } catch (const EReportError& e) {
      throw EReportError(std::string(e.what()) + " (" + Describe(*band.Band, "banda") + ", " +
                         Describe(*element.Element, "elemento") + ")");
    }
  }

  // Elements below a stretched element move down by its growth; the band
  // grows by the largest extension.
  double growth = 0;
  if (!band.FixedHeight) {
    for (std::size_t i = 0; i < results.size(); ++i) {
      for (std::size_t j = 0; j < results.size(); ++j) {
        // An element from 0 to 5 that grows by 4 moves one from 5 to 10 down by 4, while elements
        // beside it stay in place. A band of 10 then becomes 14. The designed positions are
        // compared, so the order of the elements does not matter.
        if (i != j && results[j].Growth > 0 && results[j].DesignBottom <= results[i].DesignTop + kEpsilon) {
          results[i].Shift = std::max(results[i].Shift, results[j].Growth);
        }
      }
      growth = std::max(growth, results[i].Shift + results[i].Growth);
    }
  }

  TBandLayout layout;
  layout.Height = band.Band->Height + growth;
  layout.Items.reserve(results.size());
  for (TElementResult& r : results) {
    if (!r.Item) continue;
    Shift(*r.Item, r.Shift);
    if (r.StretchToBand) {
      // The shift has already used part of the band's growth. In a band that grew by 4, a box
      // moved down by 4 gets no extra height, and one that was not moved gets all 4.
      const double extra = growth - r.Shift;
      std::visit(
          [extra](auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, TPreparedRule>) {
              (item.Y2 >= item.Y1 ? item.Y2 : item.Y1) += extra;
            } else if constexpr (std::is_same_v<T, TPreparedBox>) {
              item.Bounds.Height += extra;
            }
          },
          *r.Item);
    }
    layout.Items.push_back(std::move(*r.Item));
  }
  return layout;
}

TElementResult TEngine::LayoutElement(TCompiledElement& ce) {
  TElement& element = *ce.Element;
  TElementResult result;
  switch (element.Kind()) {
    case TElementKind::Text: {
      const auto& text = static_cast<const TTextElement&>(element);
      result = LayoutText(text, text.Text);
      break;
    }
    case TElementKind::Field: {
      const auto& field = static_cast<const TFieldElement&>(element);
      result = LayoutText(field, Display(ce, Field(ce.Table, ce.Field), field.Mask));
      break;
    }
    case TElementKind::Expression: {
      const auto& expression = static_cast<const TExpressionElement&>(element);
      result = LayoutText(expression, Display(ce, Evaluate(ce.Value), expression.Mask));
      break;
    }
    case TElementKind::Line: {
      const auto& line = static_cast<const TLineElement&>(element);
      TPreparedRule rule;
      rule.X1 = line.Bounds.Left;
      rule.Y1 = line.Bounds.Top;
      rule.X2 = line.Bounds.Right();
      rule.Y2 = line.Bounds.Bottom();
      rule.PenWidth = line.PenWidth;
      rule.Color = line.Color;
      result.Item = rule;
      break;
    }
    case TElementKind::Box: {
      const auto& box = static_cast<const TBoxElement&>(element);
      TPreparedBox prepared;
      prepared.Bounds = box.Bounds;
      prepared.PenWidth = box.PenWidth;
      prepared.PenColor = box.PenColor;
      prepared.FillColor = box.FillColor;
      result.Item = prepared;
      break;
    }
    case TElementKind::Picture: result = LayoutPicture(ce); break;
    case TElementKind::Barcode: result = LayoutBarcode(ce); break;
  }
  // Set after the switch, whose branches may replace the whole result. The values are the
  // element's bounds and not the item's, because LayoutBand compares places as designed, before
  // any growth.
  result.DesignTop = element.Bounds.Top;
  result.DesignBottom = element.Bounds.Bottom();
  result.StretchToBand = element.StretchToBand;
  return result;
}

// The element's font, smaller when it shrinks its text to fit and the widest
// line is wider than `inner`: by half points, down to the smallest size.
TFont TEngine::FitFont(const TTextElement& element, const std::string& text, double inner) {
  TFont font = element.Font;
  if (!element.ShrinkToFit || element.WordWrap || text.empty() || inner <= 0) return font;
  constexpr double kSmallest = 4;
  for (;;) {
    double widest = 0;
    for (const TMeasuredLine& line : measurer_.Break(text, font, inner, false)) widest = std::max(widest, line.Width);
    if (widest <= inner + kEpsilon || font.Size - 0.5 < kSmallest) return font;
    // Scales by the measured ratio and rounds down to a half point: at size 10 a line of 40 in a
    // width of 30 gives 15 / 2 = 7.5. The new size is always smaller, so the loop ends; the text
    // is measured again because widths need not shrink evenly.
    font.Size = std::max(kSmallest, std::floor(2 * font.Size * inner / widest) / 2);
  }
}

TElementResult TEngine::LayoutText(const TTextElement& element, const std::string& text) {
  TElementResult result;
  const double padding = std::max(0.0, element.Padding);
  const double inner = std::max(0.0, element.Bounds.Width - 2 * padding);
  const TFont font = FitFont(element, text, inner);
  const TFontMetrics metrics = measurer_.Metrics(font);
  std::vector<TMeasuredLine> lines;
  // Left-aligned lines do not need their widths.
  const bool widths = element.HAlign != THAlign::Left;
  if (!text.empty()) lines = measurer_.Break(text, font, inner, element.WordWrap, widths);
  // Line spacing counts between lines only: three lines with spacing 5, ascent 3 and descent 1
  // take 2 * 5 + 3 + 1 = 14. With a padding of 0.5, a stretching element of height 10 becomes 15
  // and reports a growth of 5.
  const double block =
      lines.empty() ? 0 : static_cast<double>(lines.size() - 1) * metrics.LineSpacing + metrics.Ascent + metrics.Descent;
  double height = element.Bounds.Height;
  if (element.AutoStretch) height = std::max(height, block + 2 * padding);
  result.Growth = height - element.Bounds.Height;
  if (lines.empty()) return result;

  const double available = height - 2 * padding;
  double top = padding;
  if (element.VAlign == TVAlign::Center) top += (available - block) / 2;
  if (element.VAlign == TVAlign::Bottom) top += available - block;

  TPreparedText prepared;
  prepared.Bounds = element.Bounds;
  prepared.Bounds.Height = height;
  prepared.Font = font;
  prepared.Color = element.Color;
  prepared.Ascent = metrics.Ascent;
  prepared.Descent = metrics.Descent;
  prepared.Clip = element.Clip;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double baseline = top + static_cast<double>(i) * metrics.LineSpacing + metrics.Ascent;
    // A clipped element shows only whole lines (the first always).
    if (element.Clip && i > 0 && baseline + metrics.Descent > height + kEpsilon) break;
    double x = padding;
    if (element.HAlign == THAlign::Center) x += (inner - lines[i].Width) / 2;
    if (element.HAlign == THAlign::Right) x += inner - lines[i].Width;
    prepared.Lines.push_back({std::move(lines[i].Text), x, baseline});
  }
  result.Item = std::move(prepared);
  return result;
}

// The element's mask is read again only when a before-print handler changed it.
std::string TEngine::Display(TCompiledElement& element, const Variant& value, const std::string& mask) {
  if (!reuse_.Masks) return DisplayText(value, mask);
  if (element.Mask.Text() != mask) element.Mask = TDisplayMask(mask);
  return element.Mask.Format(value);
}

std::shared_ptr<const rtl::Blob> TEngine::LoadPictureFile(const std::string& path) {
  // A file is read once for each engine, however many rows show it, so a change to the file during
  // the layout is not picked up.
  if (auto it = pictureFiles_.find(path); it != pictureFiles_.end()) return it->second;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EReportError("Arquivo de imagem não encontrado: " + path);
  auto data = std::make_shared<rtl::Blob>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  int w = 0, h = 0;
  if (!PictureSize(*data, w, h)) throw EReportError("O arquivo não contém uma imagem válida: " + path);
  pictureSizes_[data.get()] = {w, h};
  pictureFiles_[path] = data;
  return data;
}

TElementResult TEngine::LayoutPicture(TCompiledElement& ce) {
  const auto& picture = static_cast<const TPictureElement&>(*ce.Element);
  std::shared_ptr<const rtl::Blob> data;
  // The sources are tried as alternatives. A picture bound to a field whose value is null, empty
  // or of another type stays blank and does not fall back to its own data or file name.
  if (ce.Field >= 0) {
    const Variant& value = Field(ce.Table, ce.Field);
    if (value.Type() == rtl::VarType::Blob && !value.AsBlob().empty()) {
      data = std::make_shared<rtl::Blob>(value.AsBlob());
    } else if (value.Type() == rtl::VarType::Text && !rtl::Trim(value.AsString()).empty()) {
      data = LoadPictureFile(rtl::Trim(value.AsString()));
    }
  } else if (!picture.Data.empty()) {
    auto& cached = pictureBytes_[&picture];
    if (!cached || *cached != picture.Data) cached = std::make_shared<rtl::Blob>(picture.Data);
    data = cached;
  } else if (!picture.FileName.empty()) {
    data = LoadPictureFile(picture.FileName);
  }
  TElementResult result;
  if (!data) return result;

  auto size = pictureSizes_.find(data.get());
  if (size == pictureSizes_.end()) {
    int w = 0, h = 0;
    if (!PictureSize(*data, w, h)) throw EReportError("Os dados não contêm uma imagem válida");
    size = pictureSizes_.emplace(data.get(), std::make_pair(w, h)).first;
  }
  TPreparedPicture prepared;
  prepared.Data = data;
  prepared.Bounds = picture.Bounds;
  if (picture.Fit == TPictureFit::Proportional) {
    const double w = size->second.first, h = size->second.second;
    // The smaller ratio wins, so the whole picture fits: an image of 100 by 100 in bounds of 40 by
    // 20 has a scale of 0.2, becomes 20 by 20 and is moved 10 to the right to stand in the middle.
    // Without this fit the picture takes the full bounds.
    const double scale = std::min(picture.Bounds.Width / w, picture.Bounds.Height / h);
    prepared.Bounds.Width = w * scale;
    prepared.Bounds.Height = h * scale;
    prepared.Bounds.Left += (picture.Bounds.Width - prepared.Bounds.Width) / 2;
    prepared.Bounds.Top += (picture.Bounds.Height - prepared.Bounds.Height) / 2;
  }
  result.Item = std::move(prepared);
  return result;
}

TElementResult TEngine::LayoutBarcode(TCompiledElement& ce) {
  const auto& barcode = static_cast<const TBarcodeElement&>(*ce.Element);
  // An expression takes precedence over the fixed text, even when its result is empty, and the
  // element then stays blank.
  const std::string text = ce.Value.Empty() ? barcode.Text : DisplayText(Evaluate(ce.Value), {});
  TElementResult result;
  if (text.empty()) return result;
  const auto key = std::make_tuple(static_cast<int>(barcode.Symbology), text, barcode.QuietZone,
                                   static_cast<int>(barcode.ErrorCorrection));
  auto it = symbols_.find(key);
  if (it == symbols_.end()) {
    it = symbols_.emplace(key, EncodeSymbol(barcode.Symbology, text, barcode.QuietZone, barcode.ErrorCorrection)).first;
  }
  TPreparedSymbol symbol = it->second;
  symbol.Color = barcode.Color;
  symbol.Bounds = barcode.Bounds;
  if (barcode.Symbology == TBarcodeKind::QRCode) {
    // One module size serves both directions, so the modules stay square: 25 by 25 modules in
    // bounds of 30 by 40 get a module of 1.2, a symbol of 30 by 30 and 5 of free space above it.
    // Other kinds fill their bounds.
    const double module = std::min(barcode.Bounds.Width / symbol.Columns, barcode.Bounds.Height / symbol.Rows);
    symbol.Bounds.Width = module * symbol.Columns;
    symbol.Bounds.Height = module * symbol.Rows;
    symbol.Bounds.Left += (barcode.Bounds.Width - symbol.Bounds.Width) / 2;
    symbol.Bounds.Top += (barcode.Bounds.Height - symbol.Bounds.Height) / 2;
  }
  result.Item = std::move(symbol);
  return result;
}

}  // namespace

// The engine, with its copied rows and caches, lasts for this call only. The pages outlive it
// because prepared pictures share ownership of their bytes.
std::vector<TPreparedPage> LayOut(TReport& report, const TDataSetList& dataSets, TLayoutReuse reuse) {
  TEngine engine(report, dataSets, reuse);
  return engine.Run();
}

}  // namespace report::detail
