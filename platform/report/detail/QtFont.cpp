#include "platform/report/detail/QtFont.h"

namespace report::detail {

QFont ToQFont(const TFont& font) {
  QFont result(QString::fromStdString(font.Family));
  result.setPointSizeF(font.Size > 0 ? font.Size : 1);
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  result.setUnderline(font.Underline);
  // Unhinted outlines measure the same at every resolution.
  result.setHintingPreference(QFont::PreferNoHinting);
  result.setStyleStrategy(QFont::ForceOutline);
  return result;
}

}  // namespace report::detail
