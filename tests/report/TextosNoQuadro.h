#pragma once
// Whether the texts of prepared pages stay inside their frames as a device
// draws them: each line is drawn alone, unclipped and in black, at the
// resolutions of the preview's zooms and of a printer, and the columns its
// ink covers are read back from the image.

#include <string>
#include <vector>

#include "platform/report/PreparedReport.h"

namespace report_test {

// A printer, and the preview at 150 %, 100 % and 75 % of its 96 dots per inch.
inline constexpr double kResolucoesDeDesenho[] = {300, 144, 96, 72};

// Every line whose ink leaves its frame at one of those resolutions by more
// than a dot, told at the first that shows it as "page 1, 300 dpi: "VENDA
// BRUTA" 0,9 mm past the left edge"; empty when every text is whole.
std::vector<std::string> TextosForaDoQuadro(const report::TPreparedReport& relatorio);

}  // namespace report_test
