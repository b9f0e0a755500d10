#pragma once
// What bands and elements share: a name by which callers find them
// (TReport::FindObject) and a visibility that the before-print handler may
// change while the report is being prepared.

#include <string>

namespace report {

class TReportObject {
public:
  virtual ~TReportObject() = default;

  std::string Name;
  bool Visible = true;

protected:
  TReportObject() = default;
  TReportObject(const TReportObject&) = default;
  TReportObject& operator=(const TReportObject&) = default;
};

}  // namespace report
