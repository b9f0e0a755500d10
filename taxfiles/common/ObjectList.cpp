#include "taxfiles/common/ObjectList.h"

#include <string>

namespace taxfiles {

namespace {
[[noreturn]] void RaiseIndex(int index) {
  throw EListError("Índice da lista fora dos limites (" + std::to_string(index) + ")");
}
}  // namespace

TRegistro* TObjectList::ItemAt(int index) const {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  return items_[static_cast<std::size_t>(index)].get();
}

void TObjectList::Replace(int index, std::unique_ptr<TRegistro> value) {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  items_[static_cast<std::size_t>(index)] = std::move(value);
}

TRegistro* TObjectList::Append(std::unique_ptr<TRegistro> value) {
  // Most lists hold one to three records (a document's totals per tax
  // group): room for three is made at once, in the allocator's smallest
  // block, the one a single record takes anyway.
  if (items_.capacity() == 0) items_.reserve(3);
  items_.push_back(std::move(value));
  return items_.back().get();
}

}  // namespace taxfiles
