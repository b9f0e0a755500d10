#pragma once
// A Code 128 bar code or a QR Code (ISO/IEC 18004, text encoded as UTF-8).
// The content is the value of Expression when set, else the fixed Text; an
// empty content draws nothing. Code 128 bars fill the bounds; a QR Code is
// drawn as large as the bounds allow, square, centred.

#include <string>

#include "platform/report/Color.h"
#include "platform/report/Element.h"

namespace report {

enum class TBarcodeKind { Code128, QRCode };
enum class TQRErrorCorrection { L, M, Q, H };

class TBarcodeElement : public TElement {
public:
  TBarcodeElement(TBarcodeKind kind, TRect bounds) : TElement(bounds), Symbology(kind) {}
  TElementKind Kind() const override { return TElementKind::Barcode; }

  TBarcodeKind Symbology;
  std::string Text;
  std::string Expression;
  // Blank modules around the symbol; -1 takes the symbology's standard
  // (10 for Code 128, 4 for QR Code).
  int QuietZone = -1;
  TQRErrorCorrection ErrorCorrection = TQRErrorCorrection::M;
  TColor Color = clBlack;
};

}  // namespace report
