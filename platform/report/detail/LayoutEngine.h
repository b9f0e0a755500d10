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

std::vector<TPreparedPage> LayOut(TReport& report, const TDataSetList& dataSets);

}  // namespace report::detail
