#pragma once
// Consecutive rows of a section with the same value of Expression (a field
// name is the simplest expression) form one group: the header prints before
// its first row, the footer after its last. Rows must come sorted by the
// group's value; the engine does not sort.

#include <string>

#include "platform/report/Band.h"

namespace report {

class TGroup {
public:
  explicit TGroup(std::string expression) : Expression(std::move(expression)) {}

  std::string Name;
  std::string Expression;
  TBand Header;
  TBand Footer;
  // The header prints again at the top of every page the group continues on.
  bool RepeatHeader = false;
  // The whole group (header, rows, inner groups, footer) on one page: when
  // it does not fit in what is left of the page it starts on the next one.
  // A group taller than a page starts on a page of its own and continues
  // over the pages that follow.
  bool KeepTogether = false;
};

}  // namespace report
