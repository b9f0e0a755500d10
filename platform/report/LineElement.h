#pragma once
// A straight line from the top left to the bottom right corner of its
// bounds: a height of 0 draws a horizontal line, a width of 0 a vertical one.

#include "platform/report/Color.h"
#include "platform/report/Element.h"

namespace report {

class TLineElement : public TElement {
public:
  explicit TLineElement(TRect bounds) : TElement(bounds) {}
  TElementKind Kind() const override { return TElementKind::Line; }

  double PenWidth = 0.2;  // mm
  TColor Color = clBlack;
};

}  // namespace report
