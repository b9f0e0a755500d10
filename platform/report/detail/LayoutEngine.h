#pragma once
// Lays a report out into pages: reads every dataset once, compiles the
// expressions, runs the bands (twice when TotalPages() is used) and returns
// the prepared pages.

#include <string>
#include <utility>
#include <vector>

#include "platform/report/DataSource.h"
#include "platform/report/PreparedPage.h"

namespace report {
class TReport;
}

namespace report::detail {

using TDataSetList = std::vector<std::pair<std::string, TDataSource*>>;

// What the layout works out once and reuses: the width of each distinct text
// in each font (measured only where alignment or wrapping needs it), and each
// element's display mask. Reports always reuse; the benchmark also lays out
// without, for the baseline of its figures.
struct TLayoutReuse {
  bool TextWidths = true;
  bool Masks = true;
};

std::vector<TPreparedPage> LayOut(TReport& report, const TDataSetList& dataSets, TLayoutReuse reuse = {});

}  // namespace report::detail
