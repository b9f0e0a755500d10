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

// Each distinct text is measured once per font (and a wrapped paragraph once
// per width), and only when its width is needed: reports print the same
// captions, names and values on many rows, most of them left-aligned, and the
// second pass of a "page/total" report lays everything out again.
class TTextMeasurer {
public:
  // Without reuse every call measures every line afresh: the benchmark's baseline.
  explicit TTextMeasurer(bool reuse = true);
  ~TTextMeasurer();
  TTextMeasurer(const TTextMeasurer&) = delete;
  TTextMeasurer& operator=(const TTextMeasurer&) = delete;

  TFontMetrics Metrics(const TFont& font);
  // Hard breaks at "\n" ("\r" is dropped); with wrap, soft breaks at word
  // boundaries (inside a word when it alone is wider than `width`). Without
  // `widths` (left-aligned text) lines that need no measuring to be broken
  // come with a width of 0.
  std::vector<TMeasuredLine> Break(const std::string& text, const TFont& font, double width, bool wrap,
                                   bool widths = true);

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace report::detail
