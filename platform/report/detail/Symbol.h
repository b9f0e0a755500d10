#pragma once
// Bar-code and QR Code symbols as module grids (zxing-cpp writer).

#include <string>

#include "platform/report/BarcodeElement.h"
#include "platform/report/PreparedItem.h"

namespace report::detail {

// Columns, Rows and Dark of the result are set; Bounds and Color are the
// caller's. Raises EReportError when the text cannot be encoded (Code 128
// takes ASCII only).
TPreparedSymbol EncodeSymbol(TBarcodeKind kind, const std::string& text, int quietZone,
                             TQRErrorCorrection level);

}  // namespace report::detail
