#pragma once
// The rows of one dataset printed as a detail band, with its column header,
// its nested groups and its footer. A section inside another (a sub-section)
// prints after each row of its master, over the rows of its own dataset that
// match the master's row by the link fields, or over all its rows when no
// link is set.
//
// The column header prints before the first row (kept with it) and again at
// the top of every page the section continues on when RepeatColumnHeader is
// set; the footer prints after the last row. A section without rows prints
// nothing, not even its header and footer.

#include <memory>
#include <string>
#include <vector>

#include "platform/report/Band.h"
#include "platform/report/Group.h"

namespace report {

class TSection {
public:
  explicit TSection(std::string dataSet);
  ~TSection();

  std::string Name;
  std::string DataSet;
  TBand ColumnHeader;
  TBand Detail;
  TBand Footer;
  bool RepeatColumnHeader = true;

  // ";"-separated field lists of equal length: rows of this section whose
  // DetailFields equal the master row's MasterFields ("ID;SERIE").
  std::string MasterFields;
  std::string DetailFields;

  // Groups nest in the order they are added, the first being the outermost.
  TGroup& AddGroup(std::string expression);
  const std::vector<std::unique_ptr<TGroup>>& Groups() const { return groups_; }

  TSection& AddSubSection(std::string dataSet);
  const std::vector<std::unique_ptr<TSection>>& SubSections() const { return subSections_; }

private:
  std::vector<std::unique_ptr<TGroup>> groups_;
  std::vector<std::unique_ptr<TSection>> subSections_;
};

}  // namespace report
