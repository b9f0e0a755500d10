#pragma once
// The NFC-e receipt, its event and cancelled copies, the number-voiding
// receipt and free text on ESC/POS roll printers. The component writes tag
// text into the attached POS printer's buffer and asks the printer to print
// it; the printer turns the tags into command bytes. Each print starts from
// an empty buffer, so a receipt that failed never comes out with the next.

#include <string>
#include <vector>

#include "danfe/base/FiscNFeDANFCEClass.h"

namespace devices {
class TFiscPosPrinter;
}

namespace danfe {

class TFiscNFeDANFeESCPOS : public TFiscNFeDANFCEClass {
public:
  std::string ClassName() const override { return "TFiscNFeDANFeESCPOS"; }

  // The printer is not owned; whoever attaches it keeps it alive while attached.
  devices::TFiscPosPrinter* PosPrinter() const { return posPrinter_; }
  void SetPosPrinter(devices::TFiscPosPrinter* printer) { posPrinter_ = printer; }
  // A printer going away: the link is cleared when it is the linked one.
  void Notification(const devices::TFiscPosPrinter* removida);
  using TFiscDFeDANFeReport::Notification;

  // The printer has a condensed font: receipts use it and its column count.
  bool SuportaCondensado = true;

  void ImprimirDANFE(const nfe::TNFe* NFE = nullptr) override;
  void ImprimirDANFEResumido(const nfe::TNFe* NFE = nullptr) override;
  // The event receipt (cancellation or correction) of the note.
  void ImprimirDANFECancelado(const nfe::TNFe* NFE = nullptr) override;
  void ImprimirEVENTO(const nfe::TNFe* NFE = nullptr) override;
  void ImprimirINUTILIZACAO(const nfe::TNFe* NFE = nullptr) override;

  // Prints free text: reset, the stored logo centred when `ALogo`, the lines as
  // they are, then a cut or the feed between receipts, `AVias` times. The printer
  // is not activated here; its errors reach the caller.
  void ImprimirRelatorio(const std::vector<std::string>& ATexto, int AVias = 1, bool ACortaPapel = true,
                         bool ALogo = true);

private:
  struct TCupom;
  devices::TFiscPosPrinter& PrinterObrigatoria() const;
  const nfe::TNFe& NotaObrigatoria(const nfe::TNFe* NFE) const;
  void ImprimirCupom(const nfe::TNFe* NFE, bool resumo);

  devices::TFiscPosPrinter* posPrinter_ = nullptr;
};

}  // namespace danfe
