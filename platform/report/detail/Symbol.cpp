#include "platform/report/detail/Symbol.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <exception>

#include "platform/report/ReportError.h"

namespace report::detail {

namespace {

// zxing-cpp takes the QR level as 0..8 and halves it: 1 L, 3 M, 5 Q, 7 H.
int ZxingLevel(TQRErrorCorrection level) {
  switch (level) {
    case TQRErrorCorrection::L: return 1;
    case TQRErrorCorrection::M: return 3;
    case TQRErrorCorrection::Q: return 5;
    case TQRErrorCorrection::H: return 7;
  }
  return 3;
}

}  // namespace

TPreparedSymbol EncodeSymbol(TBarcodeKind kind, const std::string& text, int quietZone,
                             TQRErrorCorrection level) {
  const bool qr = kind == TBarcodeKind::QRCode;
  if (quietZone < 0) quietZone = qr ? 4 : 10;
  ZXing::MultiFormatWriter writer(qr ? ZXing::BarcodeFormat::QRCode : ZXing::BarcodeFormat::Code128);
  writer.setMargin(quietZone);
  if (qr) {
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    writer.setEccLevel(ZxingLevel(level));
  }
  ZXing::BitMatrix matrix;
  try {
    // Size 0: one pixel per module, the smallest grid.
    matrix = writer.encode(text, 0, 0);
  } catch (const std::exception& e) {
    throw EReportError(std::string(qr ? "QR Code" : "Código de barras") + " inválido para o texto '" + text +
                       "': " + e.what());
  }
  TPreparedSymbol symbol;
  symbol.Columns = matrix.width();
  // A linear code is one row of modules; its height comes from the bounds.
  symbol.Rows = qr ? matrix.height() : 1;
  symbol.Dark.resize(static_cast<std::size_t>(symbol.Columns) * symbol.Rows);
  for (int y = 0; y < symbol.Rows; ++y) {
    for (int x = 0; x < symbol.Columns; ++x) {
      symbol.Dark[static_cast<std::size_t>(y) * symbol.Columns + x] = matrix.get(x, y) ? 1 : 0;
    }
  }
  return symbol;
}

}  // namespace report::detail
