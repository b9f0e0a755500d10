#pragma once
// The NFC-e and free-text receipts of ESC/POS printers. The component writes tag
// text into the attached POS printer's buffer and asks the printer to print it;
// the printer turns the tags into command bytes.

#include <string>
#include <vector>

namespace devices {
class TFiscPosPrinter;
}

namespace danfe {

class TFiscNFeDANFeESCPOS {
public:
  // The printer is not owned; whoever attaches it keeps it alive while attached.
  devices::TFiscPosPrinter* PosPrinter() const { return posPrinter_; }
  void SetPosPrinter(devices::TFiscPosPrinter* printer) { posPrinter_ = printer; }

  // The printer has a condensed font: receipts use it and its column count.
  bool SuportaCondensado = true;

  // Prints free text: reset, the stored logo centred when `ALogo`, the lines as
  // they are, then a cut or the feed between receipts, `AVias` times. The printer
  // is not activated here; its errors reach the caller.
  void ImprimirRelatorio(const std::vector<std::string>& ATexto, int AVias = 1, bool ACortaPapel = true,
                         bool ALogo = true);

private:
  devices::TFiscPosPrinter& PrinterObrigatoria() const;

  devices::TFiscPosPrinter* posPrinter_ = nullptr;
};

}  // namespace danfe
