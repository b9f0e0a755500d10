/*
 * Keeps the report's sections, datasets and variables, finds objects by name and passes the model
 * to the layout. Datasets and variables sit in vectors searched by case-insensitive name; setting
 * a known name replaces its entry in place. PrepareInto gives the layout the dataset names with
 * plain source pointers and moves the finished pages into the target, and Prepare does this with a
 * new target.
 */
#include "platform/report/Report.h"

#include "platform/report/detail/LayoutEngine.h"
#include "platform/rtl/Strings.h"

namespace report {

// Lookups use Source. Owned is filled only when the report owns the source, and then both point to
// the same object.
struct TReport::TDataSetEntry {
  std::string Name;
  TDataSource* Source = nullptr;
  std::unique_ptr<TDataSource> Owned;
};

// Defined here and not in the header, because the dataset vector needs the complete TDataSetEntry.
TReport::TReport() = default;
TReport::~TReport() = default;

TSection& TReport::AddSection(std::string dataSet) {
  // Sections live on the heap, so the returned reference stays valid when the vector grows.
  sections_.push_back(std::make_unique<TSection>(std::move(dataSet)));
  return *sections_.back();
}

void TReport::AddDataSet(std::string name, TDataSource& source) {
  for (TDataSetEntry& entry : dataSets_) {
    if (rtl::SameText(entry.Name, name)) {
      entry.Source = &source;
      // Frees a source the report owned under this name; pointers to it obtained earlier from
      // FindDataSet become invalid.
      entry.Owned.reset();
      return;
    }
  }
  dataSets_.push_back({std::move(name), &source, nullptr});
}

void TReport::AddDataSet(std::string name, std::unique_ptr<TDataSource> source) {
  // Taken before the pointer is moved. The name is moved away as well, so the loop below
  // recognises the entry by the source's address.
  TDataSource& ref = *source;
  AddDataSet(std::move(name), ref);
  for (TDataSetEntry& entry : dataSets_) {
    if (entry.Source == &ref) entry.Owned = std::move(source);
  }
}

TDataSource* TReport::FindDataSet(std::string_view name) const {
  for (const TDataSetEntry& entry : dataSets_) {
    if (rtl::SameText(entry.Name, name)) return entry.Source;
  }
  return nullptr;
}

void TReport::SetVariable(const std::string& name, rtl::Variant value) {
  for (auto& [key, stored] : variables_) {
    if (rtl::SameText(key, name)) {
      stored = std::move(value);
      return;
    }
  }
  variables_.emplace_back(name, std::move(value));
}

const rtl::Variant* TReport::FindVariable(std::string_view name) const {
  for (const auto& [key, stored] : variables_) {
    if (rtl::SameText(key, name)) return &stored;
  }
  return nullptr;
}

namespace {

TReportObject* FindInBand(const TBand& band, std::string_view name);

// Tests the band itself, then its elements, then its child bands with everything below them. With
// duplicate names the first one met wins.
TReportObject* FindInBandTree(TBand& band, std::string_view name) {
  if (rtl::SameText(band.Name, name)) return &band;
  return FindInBand(band, name);
}

TReportObject* FindInBand(const TBand& band, std::string_view name) {
  for (const auto& element : band.Elements()) {
    if (rtl::SameText(element->Name, name)) return element.get();
  }
  for (const auto& child : band.Children()) {
    if (TReportObject* found = FindInBandTree(*child, name)) return found;
  }
  return nullptr;
}

// Goes through the section's own bands, then its groups, then its subsections recursively.
TReportObject* FindInSection(TSection& section, std::string_view name) {
  for (TBand* band : {&section.ColumnHeader, &section.Detail, &section.Footer}) {
    if (TReportObject* found = FindInBandTree(*band, name)) return found;
  }
  for (const auto& group : section.Groups()) {
    for (TBand* band : {&group->Header, &group->Footer}) {
      if (TReportObject* found = FindInBandTree(*band, name)) return found;
    }
  }
  for (const auto& sub : section.SubSections()) {
    if (TReportObject* found = FindInSection(*sub, name)) return found;
  }
  return nullptr;
}

}  // namespace

TReportObject* TReport::FindObject(std::string_view name) {
  // Without this test an empty name would match the first object that has no name.
  if (name.empty()) return nullptr;
  for (TBand* band : {&Title, &PageHeader, &PageFooter, &Summary}) {
    if (TReportObject* found = FindInBandTree(*band, name)) return found;
  }
  for (const auto& section : sections_) {
    if (TReportObject* found = FindInSection(*section, name)) return found;
  }
  return nullptr;
}

std::string TReport::MainDataSet() const { return sections_.empty() ? std::string() : sections_.front()->DataSet; }

bool TReport::IsEmpty() const {
  TDataSource* main = sections_.empty() ? nullptr : FindDataSet(MainDataSet());
  if (!main) return true;
  // Moves the dataset to its first row although the method is const, so a caller in the middle of
  // reading it loses its place.
  main->First();
  return main->Eof();
}

TPreparedReport TReport::Prepare() {
  TPreparedReport result;
  PrepareInto(result);
  return result;
}

void TReport::PrepareInto(TPreparedReport& target) {
  detail::TDataSetList list;
  list.reserve(dataSets_.size());
  for (const TDataSetEntry& entry : dataSets_) list.emplace_back(entry.Name, entry.Source);
  // The layout finishes before the target is touched: if it throws, the target keeps the pages it
  // had.
  std::vector<TPreparedPage> pages = detail::LayOut(*this, list);
  // The first preparation to add pages decides the document properties; later ones only add their
  // pages.
  if (target.Pages.empty()) target.Info = Info;
  target.Pages.insert(target.Pages.end(), std::make_move_iterator(pages.begin()), std::make_move_iterator(pages.end()));
}

}  // namespace report
