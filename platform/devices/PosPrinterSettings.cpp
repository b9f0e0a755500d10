#include "platform/devices/PosPrinterSettings.h"

#include <stdexcept>

namespace devices {

const std::vector<std::string>& NomesModelosPosPrinter() {
  static const std::vector<std::string> nomes{
      "ppTexto",     "ppEscPosEpson", "ppEscBematech", "ppEscDaruma",   "ppEscVox",
      "ppEscDiebold", "ppEscEpsonP2", "ppCustomPos",   "ppEscPosStar",  "ppEscZJiang",
      "ppEscGPrinter", "ppEscDatecs", "ppEscSunmi",    "ppExterno"};
  return nomes;
}

TPosPrinterModelo ModeloPosPrinterDeIndice(int indice) {
  if (indice < 0 || indice >= static_cast<int>(NomesModelosPosPrinter().size()))
    throw std::out_of_range("Modelo de impressora inválido: " + std::to_string(indice));
  return static_cast<TPosPrinterModelo>(indice);
}

// Page mode is left to the Epson models, whose page mode follows the reference
// command set; on the others the receipts use the one-column layout.
bool TPosPrinterSettings::SuportaModoPagina() const {
  return Modelo == TPosPrinterModelo::ppEscPosEpson || Modelo == TPosPrinterModelo::ppEscEpsonP2;
}

std::vector<std::string> TPosPrinterSettings::TagsNaoSuportadas() const {
  if (EhModeloTexto())
    return {"</zera>", "</ce>", "</ad>", "<n>", "<c>", "<e>", "</logo>", "<bmp>", "<mp>", "<qrcode>", "</corte>"};
  if (!SuportaModoPagina()) return {"<mp>"};
  return {};
}

}  // namespace devices
