#pragma once
// Small helpers of the routines that turn an enumeration member into the code
// a tax-file layout prescribes.

#include <array>
#include <cstddef>
#include <string>

namespace taxfiles {

template <class E>
constexpr std::size_t Ordinal(E value) {
  return static_cast<std::size_t>(value);
}

inline std::string OrdinalText(std::size_t ordinal) { return std::to_string(ordinal); }

// The ordinal with at least two digits ("07").
inline std::string TwoDigits(std::size_t ordinal) {
  std::string text = std::to_string(ordinal);
  return text.size() < 2 ? "0" + text : text;
}

// The code of a member from a table indexed by ordinal; out of range gives empty.
template <std::size_t N>
std::string FromTable(const std::array<const char*, N>& table, std::size_t ordinal) {
  return ordinal < N ? table[ordinal] : "";
}

}  // namespace taxfiles
