#pragma once
// The pages of a prepared report, ready for the preview, the printer and the
// PDF export. Several preparations may add their pages to one prepared
// report (TReport::PrepareInto): each keeps its own page numbers.

#include <vector>

#include "platform/report/DocumentInfo.h"
#include "platform/report/PreparedPage.h"

namespace report {

struct TPreparedReport {
  std::vector<TPreparedPage> Pages;
  TDocumentInfo Info;

  int PageCount() const { return static_cast<int>(Pages.size()); }
  bool Empty() const { return Pages.empty(); }
};

}  // namespace report
