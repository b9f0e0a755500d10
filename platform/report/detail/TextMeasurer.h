#pragma once
// Line breaking and font metrics for the layout, in millimetres, measured at
// the PDF writer's resolution so that the PDF shows exactly the lines the
// layout made.

#include <memory>
#include <string>
#include <vector>

#include "platform/report/Font.h"

namespace report::detail {

struct TMeasuredLine {
  std::string Text;
  double Width = 0;
};

struct TFontMetrics {
  double Ascent = 0;
  double Descent = 0;
  double LineSpacing = 0;
};

class TTextMeasurer {
public:
  TTextMeasurer();
  ~TTextMeasurer();
  TTextMeasurer(const TTextMeasurer&) = delete;
  TTextMeasurer& operator=(const TTextMeasurer&) = delete;

  TFontMetrics Metrics(const TFont& font);
  // Hard breaks at "\n" ("\r" is dropped); with wrap, soft breaks at word
  // boundaries (inside a word when it alone is wider than `width`).
  std::vector<TMeasuredLine> Break(const std::string& text, const TFont& font, double width, bool wrap);

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace report::detail
