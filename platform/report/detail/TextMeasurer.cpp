#include "platform/report/detail/TextMeasurer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <map>

#include "platform/report/detail/GuiApplication.h"
#include "platform/report/detail/QtFont.h"

namespace report::detail {

namespace {

constexpr double kPxToMm = kMmPerInch / kLayoutDpi;

struct TFontKey {
  std::string Family;
  double Size;
  bool Bold, Italic, Underline;
  auto operator<=>(const TFontKey&) const = default;
};

TFontKey KeyOf(const TFont& f) { return {f.Family, f.Size, f.Bold, f.Italic, f.Underline}; }

}  // namespace

struct TTextMeasurer::TImpl {
  struct TEntry {
    QFont Font;
    std::unique_ptr<QFontMetricsF> Metrics;
  };

  QImage device{1, 1, QImage::Format_ARGB32};
  std::map<TFontKey, TEntry> fonts;

  TImpl() {
    const int dotsPerMeter = static_cast<int>(kLayoutDpi / kMmPerInch * 1000 + 0.5);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
  }

  TEntry& Entry(const TFont& font) {
    auto [it, inserted] = fonts.try_emplace(KeyOf(font));
    if (inserted) {
      it->second.Font = ToQFont(font);
      it->second.Metrics = std::make_unique<QFontMetricsF>(it->second.Font, &device);
    }
    return it->second;
  }
};

TTextMeasurer::TTextMeasurer() {
  EnsureGuiApplication();
  impl_ = std::make_unique<TImpl>();
}

TTextMeasurer::~TTextMeasurer() = default;

TFontMetrics TTextMeasurer::Metrics(const TFont& font) {
  const QFontMetricsF& m = *impl_->Entry(font).Metrics;
  return {m.ascent() * kPxToMm, m.descent() * kPxToMm, m.lineSpacing() * kPxToMm};
}

std::vector<TMeasuredLine> TTextMeasurer::Break(const std::string& text, const TFont& font, double width,
                                                bool wrap) {
  TImpl::TEntry& entry = impl_->Entry(font);
  const QFontMetricsF& metrics = *entry.Metrics;
  std::vector<TMeasuredLine> lines;
  QString all = QString::fromStdString(text);
  all.remove(QChar('\r'));
  const QStringList paragraphs = all.split(QChar('\n'));
  const double widthPx = width / kPxToMm;

  for (const QString& paragraph : paragraphs) {
    if (!wrap || paragraph.isEmpty() || metrics.horizontalAdvance(paragraph) <= widthPx) {
      lines.push_back({paragraph.toStdString(), metrics.horizontalAdvance(paragraph) * kPxToMm});
      continue;
    }
    QTextLayout layout(paragraph, entry.Font, &impl_->device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(widthPx);
      // Blanks at a soft break stay at the end of the line; they must not
      // count when the line is aligned.
      QString piece = paragraph.mid(line.textStart(), line.textLength());
      while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
      lines.push_back({piece.toStdString(), metrics.horizontalAdvance(piece) * kPxToMm});
    }
    layout.endLayout();
  }
  return lines;
}

}  // namespace report::detail
