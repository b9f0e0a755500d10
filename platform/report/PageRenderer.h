#pragma once
// Draws prepared pages with QPainter: the one drawing routine behind the
// preview, the printer and the PDF export. Qt header: screens and tests only.

#include <memory>

#include "platform/report/PreparedPage.h"

class QImage;
class QPainter;

namespace report {

class TPageRenderer {
public:
  TPageRenderer();
  ~TPageRenderer();
  TPageRenderer(const TPageRenderer&) = delete;
  TPageRenderer& operator=(const TPageRenderer&) = delete;

  // Draws the page with its top left corner at the painter's origin, at the
  // resolution of the painter's device.
  void Draw(QPainter& painter, const TPreparedPage& page);
  // The page on white, at `dpi` dots per inch.
  QImage Render(const TPreparedPage& page, double dpi);

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace report
