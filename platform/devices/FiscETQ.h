#pragma once
// The label printer: the commands of one label (texts, bar codes, boxes)
// gathered between two Imprimir calls and sent, with the printer's set-up,
// in the command language of its model (PPLA, PPLB, ZPL II, EPL2) to its
// port: a device, the spooler ("lp:QUEUE") or a print file. Positions and
// sizes are in millimetres, turned into the model's units by its DPI.
//
// The port must be one the station offers (LPTn, COMn, the spooler, a USB
// label printer found under /dev/usb) or a print file (.prn): any other
// text is refused, never opened.

#include <string>
#include <vector>

#include "platform/devices/PrinterPort.h"

namespace devices {

enum class TETQModelo { etqNenhum, etqPpla, etqPplb, etqZPLII, etqEpl2, etqEscLabel };
enum class TETQDPI { dpi203, dpi300, dpi600 };
enum class TETQBackFeed { bfNone, bfOn, bfOff };
enum class TETQPaginaCodigo { pceNone, pce437, pce850, pce852, pce860, pce1250, pce1252 };
enum class TETQOrigem { ogNone, ogTop, ogBottom };
enum class TETQOrientacao { orNormal, or90, or180, or270 };
enum class TETQBarras { barEAN13, barCode128 };

// The names of the choice lists, in their order ("etqNenhum", ...).
const std::vector<std::string>& NomesModelo();
const std::vector<std::string>& NomesDPI();
const std::vector<std::string>& NomesBackFeed();
const std::vector<std::string>& NomesPaginaCodigo();
const std::vector<std::string>& NomesOrigem();

// True for a port the label printer may be given; kPortasAceitas says which
// those are, in the words the refusal shows.
bool PortaEtiquetaValida(const std::string& porta);
extern const char* const kPortasAceitas;
// The label printers and raw ports found on the station: "USB:" + device
// name for each /dev/usb/lp*, then the parallel ports found.
std::vector<std::string> PortasEtiqueta();

class TFiscETQ {
public:
  TETQModelo Modelo = TETQModelo::etqNenhum;
  TETQDPI DPI = TETQDPI::dpi203;
  std::string Porta = "LPT1";
  bool LimparMemoria = true;
  int Temperatura = 10;
  int Velocidade = -1;  // -1: the printer's own
  TETQBackFeed BackFeed = TETQBackFeed::bfNone;
  int MargemEsquerda = 0;  // mm
  TETQOrigem Origem = TETQOrigem::ogNone;
  TETQPaginaCodigo PaginaDeCodigo = TETQPaginaCodigo::pceNone;
  int Avanco = 0;  // mm fed after each print run

  ~TFiscETQ();
  // Opens the port (a refused or unavailable port raises EPosPrinterException).
  void Ativar();
  void Desativar();
  bool Ativo() const { return porta_.IsOpen(); }

  void ImprimirTexto(TETQOrientacao orientacao, int fonte, int multH, int multV, double vertical, double horizontal,
                     const std::string& texto, int subFonte = 0, bool reverso = false);
  // `tipo` EAN-13 or Code 128 in the model's own code; `tipoTexto`, when
  // given, is the model's bar-code type as it stands.
  void ImprimirBarras(TETQOrientacao orientacao, TETQBarras tipo, int larguraLarga, int larguraFina, double vertical,
                      double horizontal, const std::string& codigo, double altura, bool mostrarCodigo,
                      const std::string& tipoTexto = {});
  void ImprimirCaixa(double vertical, double horizontal, double largura, double altura, int espessuraV,
                     int espessuraH, int canto = 0);
  // Sends the label gathered since the last call, `copias` times, then feeds `avanco` mm.
  void Imprimir(int copias, int avanco);

  // The bytes of the label gathered so far, as Imprimir would send them (for checks).
  std::string Comandos(int copias, int avanco) const;

private:
  int Pontos(double mm) const;
  void Verificar() const;

  TPrinterPort porta_;
  std::vector<std::string> linhas_;
};

}  // namespace devices
