/*
 * Builds the tree of groups and sub-sections; each is held by a unique_ptr, so a returned
 * reference stays valid when later additions grow the vector.
 */
#include "platform/report/Section.h"

namespace report {

TSection::TSection(std::string dataSet) : DataSet(std::move(dataSet)) {}
TSection::~TSection() = default;

TGroup& TSection::AddGroup(std::string expression) {
  groups_.push_back(std::make_unique<TGroup>(std::move(expression)));
  return *groups_.back();
}

TSection& TSection::AddSubSection(std::string dataSet) {
  subSections_.push_back(std::make_unique<TSection>(std::move(dataSet)));
  return *subSections_.back();
}

}  // namespace report
