#pragma once
// A rectangle with an outline and an optional fill.

#include "platform/report/Color.h"
#include "platform/report/Element.h"

namespace report {

class TBoxElement : public TElement {
public:
  explicit TBoxElement(TRect bounds) : TElement(bounds) {}
  TElementKind Kind() const override { return TElementKind::Box; }

  double PenWidth = 0.2;  // mm; 0 draws no outline
  TColor PenColor = clBlack;
  TColor FillColor = clNone;
};

}  // namespace report
