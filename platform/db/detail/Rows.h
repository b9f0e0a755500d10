#pragma once
// A fetched result and its row storage. The rows of one fetch take their values
// from one arena, a few large blocks instead of an allocation per row; the
// dataset that keeps the rows keeps the arena until it lets them go. A row
// copied (an edit buffer) or made otherwise takes ordinary heap memory.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/db/FieldDef.h"
#include "platform/rtl/Variant.h"

namespace db::detail {

class RowArena {
public:
  RowArena() = default;
  RowArena(const RowArena&) = delete;
  RowArena& operator=(const RowArena&) = delete;

  void* Allocate(std::size_t bytes, std::size_t align) {
    std::size_t at = (used_ + align - 1) & ~(align - 1);
    if (blocks_.empty() || at + bytes > size_) {
      size_ = bytes > kBlock ? bytes : kBlock;
      blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size_));
      at = 0;
    }
    used_ = at + bytes;
    return blocks_.back().get() + at;
  }

private:
  static constexpr std::size_t kBlock = 256 * 1024;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::size_t size_ = 0, used_ = 0;
};

// An allocator from an arena (memory given back with the arena) or, without
// one, from the heap.
template <class T>
class RowAllocator {
public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  RowAllocator() noexcept = default;
  explicit RowAllocator(RowArena* arena) noexcept : arena_(arena) {}
  template <class U>
  RowAllocator(const RowAllocator<U>& other) noexcept : arena_(other.Arena()) {}

  T* allocate(std::size_t n) {
    if (arena_) return static_cast<T*>(arena_->Allocate(n * sizeof(T), alignof(T)));
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept {
    if (!arena_) ::operator delete(p);
  }
  // A copy of a row lives on its own.
  RowAllocator select_on_container_copy_construction() const noexcept { return {}; }

  RowArena* Arena() const noexcept { return arena_; }
  friend bool operator==(const RowAllocator& a, const RowAllocator& b) noexcept { return a.arena_ == b.arena_; }

private:
  RowArena* arena_ = nullptr;
};

using Row = std::vector<rtl::Variant, RowAllocator<rtl::Variant>>;

struct ResultSet {
  std::vector<TFieldDef> columns;  // names in upper case, types decided
  std::shared_ptr<RowArena> arena = std::make_shared<RowArena>();
  std::vector<Row> rows;

  // A new empty row with room for `count` values in the arena: the values
  // are built in place, one push_back each.
  Row& NewRow(std::size_t count) {
    Row& row = rows.emplace_back(RowAllocator<rtl::Variant>(arena.get()));
    row.reserve(count);
    return row;
  }
};

}  // namespace db::detail
