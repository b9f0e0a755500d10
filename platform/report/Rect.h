#pragma once
// Positions and sizes on a report are millimetres, measured from the top left
// corner of the band (elements) or of the printable area (prepared pages).

namespace report {

struct TRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;

  double Right() const { return Left + Width; }
  double Bottom() const { return Top + Height; }
};

}  // namespace report
