#pragma once

#include <string>

#include "platform/db/FieldType.h"

namespace db {

// The definition of one field: what a client dataset is created from and what
// a query reports for each column of its result.
struct TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::String;
  int Size = 0;  // characters for String (0 = unbounded); unused otherwise
  bool Required = false;
};

}  // namespace db
