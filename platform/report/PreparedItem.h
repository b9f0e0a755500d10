#pragma once
// What a prepared page is drawn from. Positions are millimetres from the top
// left corner of the page's printable area (inside the margins), so that
// changing a prepared page's margins moves its content with them. Text comes
// already broken into lines and aligned, so that every device draws the same
// lines the layout measured.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/report/Color.h"
#include "platform/report/Font.h"
#include "platform/report/Rect.h"
#include "platform/rtl/Variant.h"

namespace report {

struct TPreparedLine {
  std::string Text;
  double X = 0;         // from the item's left edge
  double Baseline = 0;  // from the item's top edge
};

struct TPreparedText {
  TRect Bounds;
  TFont Font;
  TColor Color = clBlack;
  double Ascent = 0;   // of the font, mm
  double Descent = 0;  // of the font, mm
  bool Clip = true;    // drawing stays inside Bounds
  std::vector<TPreparedLine> Lines;
};

struct TPreparedRule {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  double PenWidth = 0.2;
  TColor Color = clBlack;
};

struct TPreparedBox {
  TRect Bounds;
  double PenWidth = 0.2;
  TColor PenColor = clBlack;
  TColor FillColor = clNone;
};

struct TPreparedPicture {
  TRect Bounds;  // where the picture is drawn (fit already applied)
  std::shared_ptr<const rtl::Blob> Data;  // the encoded picture (JPEG, PNG, BMP)
};

// A bar code or QR Code as its grid of modules (quiet zone included), drawn
// as filled cells scaled to Bounds.
struct TPreparedSymbol {
  TRect Bounds;
  int Columns = 0;
  int Rows = 0;
  std::vector<std::uint8_t> Dark;  // Rows * Columns cells, row by row; 1 = dark
  TColor Color = clBlack;
};

using TPreparedItem =
    std::variant<TPreparedText, TPreparedRule, TPreparedBox, TPreparedPicture, TPreparedSymbol>;

}  // namespace report
