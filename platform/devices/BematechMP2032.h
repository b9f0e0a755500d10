#pragma once
// Stand-in for the Bematech printer library: the calls the receipt dispatch and
// the order desk make, carried out on a port or file with ESC/POS bytes. Text is
// printed as it stands (tags included), converted to the code page.
// Results: 1 success, 0 failure; `UltimoErro` keeps the reason of the last failure.

#include "platform/devices/CodePage.h"
#include "platform/devices/PrinterPort.h"

#include <string>

namespace devices {

class TBematechMP2032 {
public:
  explicit TBematechMP2032(TPosPaginaCodigo pagina = kPaginaCodigoPadrao) : pagina_(pagina) {}

  // Model codes 0 to 8 (see the station settings' hint); others are refused.
  int ConfiguraModeloImpressora(int modelo);
  // Opens the port and prepares the printer (reset, code page).
  int IniciaPorta(const std::string& porta);
  int BematechTX(const std::string& texto);
  // Raw command bytes: the first `tamanho` bytes of `comando`.
  int ComandoTX(const std::string& comando, int tamanho);
  // 1 full cut, 0 partial cut.
  int AcionaGuilhotina(int modo);
  int FechaPorta();

  int Modelo() const { return modelo_; }
  const std::string& UltimoErro() const { return ultimoErro_; }

private:
  int Enviar(const std::string& bytes);

  TPosPaginaCodigo pagina_;
  int modelo_ = 0;
  TPrinterPort port_;
  std::string ultimoErro_;
};

}  // namespace devices
