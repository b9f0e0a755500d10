#pragma once
// The receipt tag language turned into the bytes of one printer model.
//
//   </zera>            reset the printer; code page and line spacing selected again
//   </ce> </ae> </ad>  centre / left / right alignment of the lines that follow
//   <n> </n>           bold on / off ("<b>" "</b>" the same)
//   <c> </c>           condensed font on / off
//   <e> </e>           expanded (double-width) font on / off
//   </fn>              normal font: bold, condensed and expanded off
//   </lf>              line feed
//   </logo>            the logo stored in the printer, by its key codes
//   <bmp>…</bmp>       a monochrome picture: BMP file path, base64 BMP, or 0/1 lines
//   </linha_simples>   a line of dashes across the paper in the current font
//   <qrcode_tipo>n</qrcode_tipo> <qrcode_error>n</qrcode_error>
//   <qrcode_largura>n</qrcode_largura>   QR model, error level, module width
//   <qrcode>…</qrcode> a QR code of the enclosed text
//   <mp> </mp>         page mode on / print the page; <mp_regiao>E,T,A,L,D</mp_regiao>
//                      selects a region (left, top, height, width in dots, direction)
//   </corte>           cut (feed only when the cut setting is off)
//   </pular_linhas>    feed the lines set between receipts
// Anything else between "<" and ">" is printed as it stands. On the text model
// only the line feeds, dashes, feeds and the QR text remain.

#include "platform/devices/EscPosBuilder.h"
#include "platform/devices/PosPrinterSettings.h"

#include <string>
#include <string_view>

namespace devices {

class TPosTagTranslator {
public:
  explicit TPosTagTranslator(const TPosPrinterSettings& settings) : settings_(settings) {}

  // One print job's bytes. Without `decodificarTags` the text goes as it stands
  // (converted to the code page when `codificarPagina`).
  std::string Traduzir(std::string_view texto, bool decodificarTags, bool codificarPagina) const;

private:
  class TJob;
  const TPosPrinterSettings& settings_;
};

}  // namespace devices
