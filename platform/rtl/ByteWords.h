#pragma once
// Looking at text eight bytes at a time: a 64-bit word holds eight bytes, the
// first in its lowest byte, and the tests below mark, with the high bit of
// each byte, exactly the bytes that pass them (no carry runs from one byte
// into the next).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rtl {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = kEachByte << 7;

// The eight bytes at p, which must all be readable.
inline std::uint64_t LoadWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// The bytes that are zero.
constexpr std::uint64_t ZeroBytes(std::uint64_t w) { return ~(((w & ~kHighBits) + ~kHighBits) | w | ~kHighBits); }

// The bytes equal to c.
constexpr std::uint64_t BytesEqual(std::uint64_t w, unsigned char c) { return ZeroBytes(w ^ (c * kEachByte)); }

// The bytes below n (at most 0x80).
constexpr std::uint64_t BytesBelow(std::uint64_t w, unsigned char n) {
  return ~(((w & ~kHighBits) + (0x80u - n) * kEachByte) | w) & kHighBits;
}

// The position of the first marked byte of a word with at least one.
constexpr std::size_t FirstMarked(std::uint64_t marks) { return static_cast<std::size_t>(std::countr_zero(marks)) / 8; }

// The n bytes at p (at most 16) in two words that hold each of them at least
// once, for tests of whether any byte of a short text passes: bytes may
// repeat, in no particular order; a text of no bytes gives two zero words.
struct ShortWords {
  std::uint64_t first, second;
};
inline ShortWords LoadShort(const char* p, std::size_t n) {
  if (n >= 8) return {LoadWord(p), LoadWord(p + n - 8)};
  std::uint64_t w = 0;
  if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    w = a | std::uint64_t{b} << 32;
  } else if (n >= 2) {
    std::uint16_t a, b;
    std::memcpy(&a, p, 2);
    std::memcpy(&b, p + n - 2, 2);
    w = (a | std::uint64_t{b} << 16) * 0x0000000100000001u;
  } else if (n == 1) {
    w = static_cast<unsigned char>(*p) * kEachByte;
  }
  return {w, w};
}

// The same n bytes at a and b: a name or a value of a few bytes compared in
// two loads of each, which may overlap.
[[gnu::always_inline]] inline bool EqualBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8 && n <= 16)
    return ((LoadWord(a) ^ LoadWord(b)) | (LoadWord(a + n - 8) ^ LoadWord(b + n - 8))) == 0;
  if (n >= 4 && n < 8) {
    std::uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  return std::memcmp(a, b, n) == 0;
}

}  // namespace rtl
