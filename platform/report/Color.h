#pragma once
// Colours as 0xAARRGGBB; an alpha of 0 means "none" (no fill).

#include <cstdint>

namespace report {

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0xFF000000u;
inline constexpr TColor clWhite = 0xFFFFFFFFu;
inline constexpr TColor clGray = 0xFF808080u;
inline constexpr TColor clSilver = 0xFFC0C0C0u;
inline constexpr TColor clNone = 0x00000000u;

}  // namespace report
