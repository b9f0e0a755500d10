/*
 * Builds the A4 and roll setups and works out the printed sheet. Custom sizes are stored as
 * portrait, and the orientation is applied only when PageWidth or PageHeight is asked; a roll
 * ignores it.
 */
#include "platform/report/PageSetup.h"

namespace report {

namespace {
constexpr double kA4Short = 210;
constexpr double kA4Long = 297;
}  // namespace

TPageSetup TPageSetup::A4(TOrientation orientation) {
  TPageSetup page;
  page.Paper = TPaperKind::A4;
  page.Orientation = orientation;
  page.Width = kA4Short;
  page.Height = kA4Long;
  return page;
}

TPageSetup TPageSetup::Roll(double width) {
  TPageSetup page;
  page.Paper = TPaperKind::Roll;
  page.Width = width;
  page.Height = 0;
  page.Margins = {3, 3, 3, 3};
  return page;
}

double TPageSetup::PageWidth() const {
  switch (Paper) {
    case TPaperKind::A4:
      // A4 comes from the constants, so changing Width or Height has no effect on it.
      return Orientation == TOrientation::Portrait ? kA4Short : kA4Long;
    case TPaperKind::Roll:
      return Width;
    case TPaperKind::Custom:
      break;
  }
  // A custom 100 x 150 sheet in landscape is 150 wide and 100 high.
  return Orientation == TOrientation::Portrait ? Width : Height;
}

double TPageSetup::PageHeight() const {
  switch (Paper) {
    case TPaperKind::A4:
      return Orientation == TOrientation::Portrait ? kA4Long : kA4Short;
    case TPaperKind::Roll:
      return 0;
    case TPaperKind::Custom:
      break;
  }
  return Orientation == TOrientation::Portrait ? Height : Width;
}

}  // namespace report
