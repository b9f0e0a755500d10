#include "platform/report/detail/TextMeasurer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/report/detail/GuiApplication.h"
#include "platform/report/detail/QtFont.h"

namespace report::detail {

namespace {

constexpr double kPxToMm = kMmPerInch / kLayoutDpi;

}  // namespace

// The measurer's caches, declared in the header, hold these: they stand
// outside the anonymous namespace.

// A paragraph of a text (the text between hard breaks) and its width, -1
// until it is measured.
struct TParagraph {
  std::string Text;
  double WidthPx = -1;
};

struct TSplitText {
  // One paragraph that is the text as it stands (the usual case): its text is
  // not kept twice.
  bool Whole = false;
  std::vector<TParagraph> Paragraphs;

  const std::string& TextOf(const TParagraph& paragraph, const std::string& text) const {
    return Whole ? text : paragraph.Text;
  }
};

struct TFontOrder {
  bool operator()(const TFont& a, const TFont& b) const {
    return std::tie(a.Family, a.Size, a.Bold, a.Italic, a.Underline) <
           std::tie(b.Family, b.Size, b.Bold, b.Italic, b.Underline);
  }
};

struct TWrapKey {
  std::string Paragraph;
  double WidthPx;
  bool operator==(const TWrapKey&) const = default;
};

struct TWrapKeyHash {
  std::size_t operator()(const TWrapKey& key) const {
    return std::hash<std::string>()(key.Paragraph) ^ (std::hash<double>()(key.WidthPx) << 1);
  }
};

struct TTextMeasurer::TImpl {
  struct TEntry {
    QFont Font;
    std::unique_ptr<QFontMetricsF> Metrics;
    TFontMetrics Mm;
    std::unordered_map<std::string, TSplitText> Texts;
    std::unordered_map<TWrapKey, std::vector<TMeasuredLine>, TWrapKeyHash> Wrapped;
  };

  bool reuse;
  QImage device{1, 1, QImage::Format_ARGB32};
  std::map<TFont, TEntry, TFontOrder> fonts;
  // Elements of a band mostly share their font: the last one found is tried first.
  const TFont* lastFont = nullptr;
  TEntry* lastEntry = nullptr;

  explicit TImpl(bool reuseMeasures) : reuse(reuseMeasures) {
    const int dotsPerMeter = static_cast<int>(kLayoutDpi / kMmPerInch * 1000 + 0.5);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
  }

  TEntry& Entry(const TFont& font) {
    if (lastFont && *lastFont == font) return *lastEntry;
    auto [it, inserted] = fonts.try_emplace(font);
    TEntry& entry = it->second;
    if (inserted) {
      entry.Font = ToQFont(font);
      entry.Metrics = std::make_unique<QFontMetricsF>(entry.Font, &device);
      const QFontMetricsF& m = *entry.Metrics;
      entry.Mm = {m.ascent() * kPxToMm, m.descent() * kPxToMm, m.lineSpacing() * kPxToMm};
    }
    lastFont = &it->first;
    lastEntry = &entry;
    return entry;
  }

  // Hard breaks at "\n", "\r" dropped. With `measure` each paragraph gets its
  // width; otherwise it is measured when first asked for.
  static TSplitText Split(const TEntry& entry, const std::string& text, bool measure) {
    QString all = QString::fromStdString(text);
    all.remove(QChar('\r'));
    TSplitText split;
    for (const QString& paragraph : all.split(QChar('\n'))) {
      split.Paragraphs.push_back({paragraph.toStdString(), measure ? entry.Metrics->horizontalAdvance(paragraph) : -1});
    }
    if (split.Paragraphs.size() == 1 && split.Paragraphs[0].Text == text) {
      split.Whole = true;
      split.Paragraphs[0].Text = std::string();
    }
    return split;
  }

  static double WidthPx(const TEntry& entry, TParagraph& paragraph, const std::string& text) {
    if (paragraph.WidthPx < 0) paragraph.WidthPx = entry.Metrics->horizontalAdvance(QString::fromStdString(text));
    return paragraph.WidthPx;
  }

  TSplitText& Paragraphs(TEntry& entry, const std::string& text, bool measure, TSplitText& scratch) {
    if (!reuse) return scratch = Split(entry, text, true);
    auto it = entry.Texts.find(text);
    if (it == entry.Texts.end()) it = entry.Texts.emplace(text, Split(entry, text, measure)).first;
    return it->second;
  }

  // A paragraph wider than the line, broken at word boundaries (inside a
  // word when it alone is wider).
  std::vector<TMeasuredLine> Wrap(const TEntry& entry, const std::string& text, double widthPx) {
    const QString paragraph = QString::fromStdString(text);
    std::vector<TMeasuredLine> lines;
    QTextLayout layout(paragraph, entry.Font, &device);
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
      lines.push_back({piece.toStdString(), entry.Metrics->horizontalAdvance(piece) * kPxToMm});
    }
    layout.endLayout();
    return lines;
  }

  void AppendWrapped(TEntry& entry, const std::string& text, double widthPx, std::vector<TMeasuredLine>& out) {
    if (!reuse) {
      const std::vector<TMeasuredLine> lines = Wrap(entry, text, widthPx);
      out.insert(out.end(), lines.begin(), lines.end());
      return;
    }
    TWrapKey key{text, widthPx};
    auto it = entry.Wrapped.find(key);
    if (it == entry.Wrapped.end()) it = entry.Wrapped.emplace(std::move(key), Wrap(entry, text, widthPx)).first;
    out.insert(out.end(), it->second.begin(), it->second.end());
  }
};

TTextMeasurer::TTextMeasurer(bool reuse) {
  EnsureGuiApplication();
  impl_ = std::make_unique<TImpl>(reuse);
}

TTextMeasurer::~TTextMeasurer() = default;

TFontMetrics TTextMeasurer::Metrics(const TFont& font) { return impl_->Entry(font).Mm; }

std::vector<TMeasuredLine> TTextMeasurer::Break(const std::string& text, const TFont& font, double width, bool wrap,
                                                bool widths) {
  TImpl::TEntry& entry = impl_->Entry(font);
  TSplitText scratch;
  TSplitText& split = impl_->Paragraphs(entry, text, widths || wrap, scratch);
  const double widthPx = width / kPxToMm;
  std::vector<TMeasuredLine> lines;
  lines.reserve(split.Paragraphs.size());
  for (TParagraph& paragraph : split.Paragraphs) {
    const std::string& paragraphText = split.TextOf(paragraph, text);
    if (!wrap || paragraphText.empty()) {
      const double lineWidth = widths || !impl_->reuse ? TImpl::WidthPx(entry, paragraph, paragraphText) * kPxToMm : 0;
      lines.push_back({paragraphText, lineWidth});
      continue;
    }
    const double paragraphPx = TImpl::WidthPx(entry, paragraph, paragraphText);
    if (paragraphPx <= widthPx) {
      lines.push_back({paragraphText, paragraphPx * kPxToMm});
    } else {
      impl_->AppendWrapped(entry, paragraphText, widthPx, lines);
    }
  }
  return lines;
}

}  // namespace report::detail
