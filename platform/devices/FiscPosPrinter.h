#pragma once
// The receipt printer driver: receipts are written into `Buffer` in the tag
// language (see PosTagTranslator.h) and sent with `Imprimir`, which turns the
// tags into the model's command bytes and the text into its code page.

#include "platform/devices/PosPrinterSettings.h"
#include "platform/devices/PrinterPort.h"

#include <string>
#include <vector>

namespace devices {

class TFiscPosPrinter : public TPosPrinterSettings {
public:
  // Receipt lines; one entry may itself hold CR LF line breaks.
  std::vector<std::string> Buffer;

  // Opens the port. Throws EPosPrinterException with the reason on failure,
  // also for a model this driver cannot drive (ppExterno). A spooler port
  // ("lp:") is not held open: each print is a job of its own.
  void Ativar();
  void Desativar();
  bool Ativo() const { return port_.IsOpen() || spoolerAtivo_; }

  // Sends the buffer (lines joined by line feeds) followed by `AString`, with a
  // final line feed when `PulaLinha`, `Copias` times, then empties the buffer.
  // With `ControlePorta`, or on an active spooler port, the port is opened for
  // this print and closed after it; otherwise an inactive printer is an error.
  // On any error the buffer stays.
  void Imprimir(const std::string& AString = "", bool PulaLinha = false, bool DecodificarTags = true,
                bool CodificarPagina = true, int Copias = 1);

  // The bytes `Imprimir` would send for one copy of the buffer and `AString`.
  std::string GerarBytes(const std::string& AString = "", bool PulaLinha = false, bool DecodificarTags = true,
                         bool CodificarPagina = true) const;

  // Whether the text is a picture this driver can print with "<bmp>".
  bool ValidaLogoBmp(const std::string& APathLogo) const;
  // Height in dots of that many text lines at the current line spacing.
  int CalcularAlturaTexto(int ALinhas) const;
  // Height in dots of the QR code of that text at error level M and the set module width.
  int CalcularAlturaQRCodeAlfaNumM(const std::string& QRCodeData) const;
  // The tag that selects a page-mode region (dots; direction 0 is left to right).
  std::string ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura, int ADirecao) const;

private:
  void VerificarModelo() const;

  TPrinterPort port_;
  bool spoolerAtivo_ = false;
};

}  // namespace devices
