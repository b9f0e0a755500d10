/*
 * Turns the items of a prepared page into QPainter calls. Draw takes the scale from the painter's
 * device and the origin from the page's margins, then sends each item to the DrawItem overload for
 * its type; Render runs the same path over an image in memory. Point and Rect read that scale and
 * origin, so both must be set before an item is drawn. Decoded pictures stay cached for as long as
 * the renderer lives.
 */
#include "platform/report/PageRenderer.h"

#include <QByteArray>
#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <map>

#include "platform/report/ReportError.h"
#include "platform/report/detail/GuiApplication.h"
#include "platform/report/detail/QtFont.h"
#include "platform/report/detail/TextMeasurer.h"

namespace report {

namespace {

QColor ToQColor(TColor color) { return QColor::fromRgba(color); }

}  // namespace

struct TPageRenderer::TImpl {
  // Decoded pictures by their bytes; the shared pointer keeps the key alive.
  std::map<const rtl::Blob*, std::pair<std::shared_ptr<const rtl::Blob>, QImage>> pictures;
  // A width no line reaches: lines are measured as they stand.
  static constexpr double kNoLimit = 1e9;
  // Drawn and measured widths this close (a fraction) are the same.
  static constexpr double kSameWidth = 0.001;
  detail::TTextMeasurer measurer;
  double scale = 1;  // device pixels per mm
  QPointF origin;

  // With a scale of 10, x = 5 lands 50 pixels to the right of the origin.
  QPointF Point(double x, double y) const { return origin + QPointF(x * scale, y * scale); }
  QRectF Rect(const TRect& r) const { return QRectF(Point(r.Left, r.Top), QSizeF(r.Width * scale, r.Height * scale)); }

  // Decodes on first use and looks up by address, so a blob shared by several pages is decoded
  // once. Bytes that do not decode are cached as a null image, which the caller skips.
  const QImage& Picture(const std::shared_ptr<const rtl::Blob>& data) {
    auto it = pictures.find(data.get());
    if (it == pictures.end()) {
      QImage image;
      image.loadFromData(reinterpret_cast<const uchar*>(data->data()), static_cast<int>(data->size()));
      it = pictures.emplace(data.get(), std::make_pair(data, std::move(image))).first;
    }
    return it->second.second;
  }

  // Each line spans on the device the width the layout measured for it: at a
  // screen's resolution glyphs fall on whole dots and a line comes out wider
  // or narrower than on paper, which would push a right-aligned figure out
  // of its frame, where the clip cuts it.
  void DrawItem(QPainter& p, const TPreparedText& t) {
    p.save();
    if (t.Clip) p.setClipRect(Rect(t.Bounds), Qt::IntersectClip);
    const QFont font = detail::ToQFont(t.Font);
    p.setFont(font);
    p.setPen(ToQColor(t.Color));
    // Metrics for the painter's own device, so that the advance is in the pixels the text will
    // really take.
    const QFontMetricsF device(font, p.device());
    for (const TPreparedLine& line : t.Lines) {
      const QString text = QString::fromStdString(line.Text);
      const QPointF at = Point(t.Bounds.Left + line.X, t.Bounds.Top + line.Baseline);
      const double drawn = device.horizontalAdvance(text);
      const double measured = measurer.Break(line.Text, t.Font, kNoLimit, false).front().Width * scale;
      // The first test also keeps an empty line, whose advance is 0, away from the division below.
      if (drawn <= 0 || std::abs(drawn - measured) <= drawn * kSameWidth) {
        p.drawText(at, text);
        continue;
      }
      p.save();
      // Moving the origin to the line's start before scaling keeps that point fixed: only the
      // width changes. Drawn at 102 pixels and measured at 100, a line shrinks by 100/102, about
      // 0.98.
      p.translate(at);
      p.scale(measured / drawn, 1);
      p.drawText(QPointF(0, 0), text);
      p.restore();
    }
    p.restore();
  }

  void DrawItem(QPainter& p, const TPreparedRule& r) {
    // No pen is thinner than one pixel: 0.2 mm at a scale of 3.78 would be 0.76 and becomes 1.
    QPen pen(ToQColor(r.Color), std::max(r.PenWidth * scale, 1.0));
    // Flat ends stop exactly at the end points; Qt's default square cap would add half a pen width
    // at each.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(Point(r.X1, r.Y1), Point(r.X2, r.Y2));
  }

  void DrawItem(QPainter& p, const TPreparedBox& b) {
    const QRectF rect = Rect(b.Bounds);
    if (qAlpha(b.FillColor) != 0) p.fillRect(rect, ToQColor(b.FillColor));
    if (b.PenWidth <= 0) return;
    QPen pen(ToQColor(b.PenColor), std::max(b.PenWidth * scale, 1.0));
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
  }

  void DrawItem(QPainter& p, const TPreparedPicture& picture) {
    const QImage& image = Picture(picture.Data);
    if (image.isNull()) return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(Rect(picture.Bounds), image);
    p.restore();
  }

  // Runs of dark modules as one path, so that touching cells show no seams.
  void DrawItem(QPainter& p, const TPreparedSymbol& s) {
    if (s.Columns <= 0 || s.Rows <= 0) return;
    const QRectF rect = Rect(s.Bounds);
    const double w = rect.width() / s.Columns, h = rect.height() / s.Rows;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < s.Rows; ++y) {
      for (int x = 0; x < s.Columns;) {
        if (!s.Dark[static_cast<std::size_t>(y) * s.Columns + x]) {
          ++x;
          continue;
        }
        // One rectangle covers each run: cells 1 1 0 1 give one rectangle two cells wide from x =
        // 0 and one a single cell wide from x = 3.
        int end = x;
        while (end < s.Columns && s.Dark[static_cast<std::size_t>(y) * s.Columns + end]) ++end;
        path.addRect(QRectF(rect.left() + x * w, rect.top() + y * h, (end - x) * w, h));
        x = end;
      }
    }
    p.save();
    // Draw has switched antialiasing on; off, the cells get hard edges. The surrounding save and
    // restore limit this to the symbol.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(path, ToQColor(s.Color));
    p.restore();
  }
};

TPageRenderer::TPageRenderer() : impl_(std::make_unique<TImpl>()) { detail::EnsureGuiApplication(); }

TPageRenderer::~TPageRenderer() = default;

void TPageRenderer::Draw(QPainter& painter, const TPreparedPage& page) {
  const QPaintDevice* device = painter.device();
  impl_->scale = device->logicalDpiX() / detail::kMmPerInch;
  impl_->origin = QPointF(page.Margins.Left * impl_->scale, page.Margins.Top * impl_->scale);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const TPreparedItem& item : page.Items) {
    // The overload is picked by the item's type, so a new type in TPreparedItem needs its own
    // DrawItem.
    std::visit([&](const auto& i) { impl_->DrawItem(painter, i); }, item);
  }
  painter.restore();
}

QImage TPageRenderer::Render(const TPreparedPage& page, double dpi) {
  const double pxPerMm = dpi / detail::kMmPerInch;
  // Rounded to the nearest pixel and at least 1, since a QImage without size is null. A4 at 96 dpi
  // gives 794 x 1123.
  QImage image(std::max(1, static_cast<int>(page.Width * pxPerMm + 0.5)),
               std::max(1, static_cast<int>(page.Height * pxPerMm + 0.5)), QImage::Format_RGB32);
  // Must be set before painting: Draw reads the resolution back from the image. 96 dpi is stored
  // as 3780 dots per metre.
  const int dotsPerMeter = static_cast<int>(pxPerMm * 1000 + 0.5);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  Draw(painter, page);
  return image;
}

}  // namespace report
