#pragma once
// Errors of the report engine. Messages are in Portuguese: the screens show
// them to the user after their own fixed text.

#include <stdexcept>
#include <string>

namespace report {

class EReportError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A report asked to print while its main dataset has no row.
class EReportEmpty : public EReportError {
public:
  EReportEmpty() : EReportError("Não existe informação para este relatório") {}
};

}  // namespace report
