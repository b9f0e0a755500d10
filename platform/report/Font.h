#pragma once

#include <string>

namespace report {

// DejaVu Sans ships with the program's setup on every workstation, so a
// report looks the same on screen, on paper and in the PDF.
struct TFont {
  std::string Family = "DejaVu Sans";
  double Size = 9;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;

  friend bool operator==(const TFont&, const TFont&) = default;
};

}  // namespace report
