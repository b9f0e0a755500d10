#pragma once
// Fixed text. The base of the field and expression elements, which only
// change where the text comes from.

#include <string>

#include "platform/report/Color.h"
#include "platform/report/Element.h"
#include "platform/report/Font.h"

namespace report {

enum class THAlign { Left, Center, Right };
enum class TVAlign { Top, Center, Bottom };

class TTextElement : public TElement {
public:
  TTextElement(TRect bounds, std::string text) : TElement(bounds), Text(std::move(text)) {}
  TElementKind Kind() const override { return TElementKind::Text; }

  std::string Text;  // "\n" (or "\r\n") breaks a line
  TFont Font;
  TColor Color = clBlack;
  THAlign HAlign = THAlign::Left;
  TVAlign VAlign = TVAlign::Top;
  bool WordWrap = false;
  // Grows the element (and its band) until the whole text shows; never shrinks.
  bool AutoStretch = false;
  // A line wider than the element takes a smaller font, until it fits (not
  // with WordWrap, which breaks it instead).
  bool ShrinkToFit = false;
  // Text beyond the element's bounds is cut off (lines below are dropped).
  bool Clip = true;
  double Padding = 0.5;  // between the bounds and the text, on every side

protected:
  explicit TTextElement(TRect bounds) : TElement(bounds) {}
};

}  // namespace report
