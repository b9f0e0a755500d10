#pragma once
// Owning list of records: frees its records when cleared, destroyed or when
// a record is replaced. Indexes are 0-based; a bad index raises EListError.

#include <memory>
#include <stdexcept>
#include <vector>

#include "taxfiles/common/Registro.h"

namespace taxfiles {

class EListError : public std::out_of_range {
public:
  using std::out_of_range::out_of_range;
};

class TObjectList {
public:
  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  TObjectList(TObjectList&&) = default;
  TObjectList& operator=(TObjectList&&) = default;
  ~TObjectList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  void Clear() { items_.clear(); }

protected:
  TRegistro* ItemAt(int index) const;
  void Replace(int index, std::unique_ptr<TRegistro> value);
  TRegistro* Append(std::unique_ptr<TRegistro> value);

private:
  std::vector<std::unique_ptr<TRegistro>> items_;
};

}  // namespace taxfiles
