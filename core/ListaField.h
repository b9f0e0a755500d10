#pragma once
// The fields a search dialog offers for filtering, in the order shown. The
// list refers to fields of the caller's dataset and owns none of them.

#include <vector>

namespace db {
class TField;
}

namespace core {

class TListaField {
public:
  // Appends the field and returns its index.
  int Add(db::TField* Field);
  // Raises std::out_of_range outside 0..Count()-1.
  db::TField* Items(int Index) const;
  int Count() const { return static_cast<int>(fields_.size()); }

private:
  std::vector<db::TField*> fields_;
};

}  // namespace core
