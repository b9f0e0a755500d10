#pragma once
// Properties written into exported documents (PDF information dictionary and
// metadata; XLSX document properties).

#include <string>

namespace report {

struct TDocumentInfo {
  std::string Title;
  std::string Author;
  std::string Subject;
  std::string Keywords;
  std::string Creator;
  std::string Producer;
};

}  // namespace report
