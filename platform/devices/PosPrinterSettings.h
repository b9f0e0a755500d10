#pragma once
// The settings of a receipt printer that shape the bytes it is sent: model,
// port, columns, spacing, cut, code page, QR code and stored logo.

#include "platform/devices/CodePage.h"

#include <string>
#include <vector>

namespace devices {

// The model list in the order the station settings store it (`IMPFISC` is an index into it).
enum class TPosPrinterModelo {
  ppTexto,
  ppEscPosEpson,
  ppEscBematech,
  ppEscDaruma,
  ppEscVox,
  ppEscDiebold,
  ppEscEpsonP2,
  ppCustomPos,
  ppEscPosStar,
  ppEscZJiang,
  ppEscGPrinter,
  ppEscDatecs,
  ppEscSunmi,
  ppExterno,
};

// The 14 names, in order, for the model choice of the settings screen.
const std::vector<std::string>& NomesModelosPosPrinter();
// Index of the settings → model; throws std::out_of_range for an index outside the list.
TPosPrinterModelo ModeloPosPrinterDeIndice(int indice);

struct TConfigQRCode {
  int Tipo = 2;           // QR model 1 or 2
  int LarguraModulo = 4;  // dots per module, 1 to 16
  int ErrorLevel = 0;     // 0 L, 1 M, 2 Q, 3 H
};

// The logo kept in the printer's memory, printed by its two key codes.
struct TConfigLogo {
  int KeyCode1 = 32;
  int KeyCode2 = 32;
  int FatorX = 1;  // 1 or 2
  int FatorY = 1;
};

struct TPosPrinterSettings {
  TPosPrinterModelo Modelo = TPosPrinterModelo::ppTexto;
  std::string Porta;
  int Colunas = 48;             // columns of the normal font (48 on 80 mm paper, 32 on 58 mm)
  int EspacoEntreLinhas = 0;    // line spacing in dots; 0 keeps the printer's own
  int LinhasEntreCupons = 0;    // lines fed by "</pular_linhas>"
  bool CortaPapel = true;       // "</corte>" cuts; off, it only feeds
  bool ControlePorta = false;   // open the port for each print instead of keeping it active
  TPosPaginaCodigo PaginaDeCodigo = kPaginaCodigoPadrao;
  TConfigQRCode ConfigQRCode;
  TConfigLogo ConfigLogo;

  int ColunasFonteNormal() const { return Colunas; }
  int ColunasFonteCondensada() const { return Colunas * 4 / 3; }  // font B: 64 on 48, 42 on 32
  int ColunasFonteExpandida() const { return Colunas / 2; }       // double width
  bool EhModeloTexto() const { return Modelo == TPosPrinterModelo::ppTexto; }
  bool SuportaModoPagina() const;
  // Tags the model cannot carry out; the driver leaves their effect out.
  std::vector<std::string> TagsNaoSuportadas() const;
};

}  // namespace devices
