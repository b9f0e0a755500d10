/*
 * Reads the pixel size of an encoded picture through a Qt image reader over its bytes, and writes
 * width and height only when it succeeds.
 */
#include "platform/report/detail/PictureInfo.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace report::detail {

bool PictureSize(const rtl::Blob& data, int& width, int& height) {
  if (data.empty()) return false;
  // Wraps the bytes without copying them, so data must outlive the reader.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                             static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!reader.canRead() || !size.isValid() || size.isEmpty()) return false;
  width = size.width();
  height = size.height();
  return true;
}

}  // namespace report::detail
