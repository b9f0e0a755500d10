#pragma once
// Typed view of an owning record list. Only thin inline casts live here, so
// the hundreds of list types add next to no code.

#include <memory>

#include "taxfiles/common/ObjectList.h"

namespace taxfiles {

template <class T>
class TRegistroList : public TObjectList {
public:
  T* GetItem(int index) const { return static_cast<T*>(ItemAt(index)); }
  T* operator[](int index) const { return GetItem(index); }
  // The old record is freed.
  void SetItem(int index, std::unique_ptr<T> value) { Replace(index, std::move(value)); }
  T* New() { return static_cast<T*>(Append(std::make_unique<T>())); }
  // The most recently created record; an empty list raises EListError.
  T* Last() const { return GetItem(Count() - 1); }
};

}  // namespace taxfiles
