#pragma once
// A fetched result and its row storage. A fetched row is a run of compact
// cells in the result's arena (rows block by block): numbers, dates and booleans in the cell, the
// bytes of a text or blob in the arena beside it. A fetch so takes a few
// large blocks instead of a value (and a text) per cell, and gives them back
// at once. The dataset that keeps the rows keeps the arena until it lets
// them go; it turns a row into variants only where one is needed (an edit,
// a sort, a search).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/db/FieldDef.h"
#include "platform/rtl/Variant.h"

namespace db::detail {

class RowArena {
public:
  RowArena() = default;
  RowArena(const RowArena&) = delete;
  RowArena& operator=(const RowArena&) = delete;

  // Inline up to the rare new block: a fetch copies every text through here.
  void* Allocate(std::size_t bytes, std::size_t align) {
    const std::size_t at = (used_ + align - 1) & ~(align - 1);
    if (at + bytes > size_ || !current_) return AllocateInNewBlock(bytes);
    used_ = at + bytes;
    return current_ + at;
  }

  // A copy of the bytes that lives as long as the arena.
  const char* Copy(std::string_view bytes) {
    if (bytes.empty()) return "";
    char* copy = static_cast<char*>(Allocate(bytes.size(), 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
  }

  // Forgets every copy, keeping the last block for the next ones (a reader's
  // arena holds one row at a time).
  void Clear() {
    if (blocks_.size() > 1) blocks_.erase(blocks_.begin(), blocks_.end() - 1);
    used_ = 0;
  }

private:
  static constexpr std::size_t kBlock = 256 * 1024;
  [[gnu::noinline]] void* AllocateInNewBlock(std::size_t bytes) {
    size_ = bytes > kBlock ? bytes : kBlock;
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size_));
    current_ = blocks_.back().get();
    used_ = bytes;
    return current_;
  }
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* current_ = nullptr;  // the last block
  std::size_t size_ = 0, used_ = 0;
};

// One value of a fetched row: the variant alternative it stands for, and
// its payload (a currency as its scaled integer, a date as its day number;
// a text or blob points into the arena).
struct Cell {
  rtl::VarType type = rtl::VarType::Null;
  std::uint32_t size = 0;  // bytes of a text or blob
  union {
    std::int64_t integer = 0;
    double real;
    bool boolean;
    const char* bytes;
  };

  bool IsNull() const { return type == rtl::VarType::Null; }
  std::string_view Text() const { return {bytes, size}; }  // of a text or blob
  rtl::Currency AsCurrency() const { return rtl::Currency::FromScaled(integer); }
  rtl::TDateTime AsDateTime() const { return rtl::TDateTime(real); }
};
static_assert(sizeof(Cell) == 16);

// The variant a cell stands for.
rtl::Variant ToVariant(const Cell& cell);

struct ResultSet {
  std::vector<TFieldDef> columns;  // names in upper case, types decided
  std::shared_ptr<RowArena> arena = std::make_shared<RowArena>();

  std::size_t RowCount() const { return rowCount_; }
  // A new row of columns.size() cells, in the arena. Its cells hold nothing
  // yet: the reader sets every one (SetNull for a null).
  Cell* NewRow() {
    if (free_ == 0) {
      if (rowsPerBlock_ == 0) rowsPerBlock_ = std::max<std::size_t>(1, kBlockBytes / (Width() * sizeof(Cell)));
      next_ = static_cast<Cell*>(arena->Allocate(rowsPerBlock_ * Width() * sizeof(Cell), alignof(Cell)));
      blocks_.push_back(next_);
      free_ = rowsPerBlock_;
    }
    Cell* row = next_;
    next_ += Width();
    --free_;
    ++rowCount_;
    if (columns.empty()) *row = Cell();
    return row;
  }
  // The row at 0-based position i.
  Cell* Row(std::size_t i) const { return blocks_[i / rowsPerBlock_] + (i % rowsPerBlock_) * Width(); }
  // Calls f(Cell*) for every row, in order.
  template <class F> void ForEachRow(F&& f) const {
    std::size_t left = rowCount_;
    for (Cell* block : blocks_)
      for (std::size_t r = 0; r < rowsPerBlock_ && left > 0; ++r, --left) f(block + r * Width());
  }

  void SetNull(Cell& cell) const { Set(cell, rtl::VarType::Null).integer = 0; }
  void SetInteger(Cell& cell, std::int64_t value) const { Set(cell, rtl::VarType::Integer).integer = value; }
  void SetFloat(Cell& cell, double value) const { Set(cell, rtl::VarType::Float).real = value; }
  void SetCurrency(Cell& cell, rtl::Currency value) const { Set(cell, rtl::VarType::Currency).integer = value.Scaled(); }
  void SetDateTime(Cell& cell, rtl::TDateTime value) const { Set(cell, rtl::VarType::DateTime).real = value.Value(); }
  void SetBoolean(Cell& cell, bool value) const { Set(cell, rtl::VarType::Boolean).boolean = value; }
  // Texts and blobs are copied into the arena.
  void SetText(Cell& cell, std::string_view text) const { SetBytes(cell, rtl::VarType::Text, text); }
  void SetBlob(Cell& cell, std::string_view bytes) const { SetBytes(cell, rtl::VarType::Blob, bytes); }
  void SetValue(Cell& cell, const rtl::Variant& value) const;

private:
  // Rows lie in blocks of rowsPerBlock_ rows, so a row's place follows from
  // its number; a result without columns still gives each row a cell.
  static constexpr std::size_t kBlockBytes = 32 * 1024;
  std::size_t Width() const { return columns.empty() ? 1 : columns.size(); }
  std::vector<Cell*> blocks_;
  std::size_t rowsPerBlock_ = 0, rowCount_ = 0, free_ = 0;
  Cell* next_ = nullptr;

  static Cell& Set(Cell& cell, rtl::VarType type) {
    cell.type = type;
    cell.size = 0;
    return cell;
  }
  void SetBytes(Cell& cell, rtl::VarType type, std::string_view bytes) const {
    if (bytes.size() > UINT32_MAX) TooLarge(bytes.size());
    cell.type = type;
    cell.size = static_cast<std::uint32_t>(bytes.size());
    cell.bytes = arena->Copy(bytes);
  }
  [[noreturn]] static void TooLarge(std::size_t bytes);
};

}  // namespace db::detail
