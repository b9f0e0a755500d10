#pragma once
// Paper of a report: A4 in either orientation, a receipt roll whose length
// follows the content, or any fixed size. Millimetres.

namespace report {

enum class TPaperKind { A4, Roll, Custom };
enum class TOrientation { Portrait, Landscape };

struct TMargins {
  double Left = 10;
  double Top = 10;
  double Right = 10;
  double Bottom = 10;
};

struct TPageSetup {
  TPaperKind Paper = TPaperKind::A4;
  TOrientation Orientation = TOrientation::Portrait;
  double Width = 210;   // the roll's width, or a custom sheet (portrait sizes)
  double Height = 297;  // custom sheets only; a roll grows with its content
  TMargins Margins;

  static TPageSetup A4(TOrientation orientation = TOrientation::Portrait);
  // 80 mm thermal roll by default, with the narrow margins such printers allow.
  static TPageSetup Roll(double width = 80);

  // The sheet as printed, orientation applied. A roll reports its width and
  // 0 as height: its length is known only after the layout.
  double PageWidth() const;
  double PageHeight() const;
  bool IsRoll() const { return Paper == TPaperKind::Roll; }
};

}  // namespace report
