#pragma once
// The base of everything placed on a band.

#include "platform/report/Rect.h"
#include "platform/report/ReportObject.h"

namespace report {

enum class TElementKind { Text, Field, Expression, Line, Box, Picture, Barcode };

class TElement : public TReportObject {
public:
  virtual TElementKind Kind() const = 0;

  TRect Bounds;  // relative to the band's top left corner
  // The element's height follows the band's final height (frames and column
  // rules of a table whose cells stretch).
  bool StretchToBand = false;

protected:
  explicit TElement(TRect bounds) : Bounds(bounds) {}
};

}  // namespace report
