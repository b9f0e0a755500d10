#pragma once
// "Forma de Emissão": asks where a report goes — the printer (with its
// dialog), a PDF file chosen in a save dialog, or the screen preview — and
// remembers the answer, so that closing the question without a choice
// prints the way the previous print went.

#include <optional>
#include <string>

#include "platform/report/ReportOutput.h"

class QWidget;

namespace core {

class TFormaEmissao {
public:
  // The output for the next print of `documento` (the printer queue's job
  // name); nothing when the save dialog of the PDF choice was cancelled.
  std::optional<report::TOutputRequest> Perguntar(QWidget* pai, const std::string& documento);

private:
  std::optional<report::TOutputRequest> anterior_;
};

// The save dialog of a PDF file (filter PDF, default extension pdf); empty
// when cancelled.
std::string EscolherArquivoPdf(QWidget* pai);

}  // namespace core
