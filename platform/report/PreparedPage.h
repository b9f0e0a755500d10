/*
 * One laid-out page: sheet size, margins and items, drawn in order, later ones on top.
 */
#pragma once

#include <vector>

#include "platform/report/PageSetup.h"
#include "platform/report/PreparedItem.h"

namespace report {

struct TPreparedPage {
  double Width = 0;   // the sheet, mm
  double Height = 0;
  TMargins Margins;
  std::vector<TPreparedItem> Items;
};

}  // namespace report
