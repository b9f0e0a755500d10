#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/FieldDef.h"

namespace db {

// An ordered list of field definitions; names are unique, compared without
// regard to case.
class TFieldDefs {
public:
  // Raises EDatabaseError for an empty or duplicate name.
  TFieldDef& Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
  void Clear() { defs_.clear(); }

  int Count() const { return static_cast<int>(defs_.size()); }
  const TFieldDef& operator[](int index) const { return defs_.at(index); }
  int IndexOf(std::string_view name) const;  // -1 when absent
  const TFieldDef* Find(std::string_view name) const;

  auto begin() const { return defs_.begin(); }
  auto end() const { return defs_.end(); }

private:
  std::vector<TFieldDef> defs_;
};

}  // namespace db
