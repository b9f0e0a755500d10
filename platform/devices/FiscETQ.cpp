/*
 * Composes labels in the printer's own command language (PPLA, ZPL II, or EPL2 and PPLB) and sends
 * them to a port. Ativar checks the model and port and opens it; the ImprimirTexto, ImprimirBarras
 * and ImprimirCaixa calls then only add commands to linhas_. Comandos wraps those in the label's
 * header and trailer, and Imprimir sends the result and empties the list for the next label.
 * Callers give positions in millimetres, which become dots or tenths of a millimetre as the
 * language requires.
 */
#include "platform/devices/FiscETQ.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/devices/PosPrinterException.h"

namespace devices {

namespace {

// The result is cut at 255 characters, so callers append texts and codes of free length outside
// the format. The arguments must match the format's types exactly: std::lround gives a long and
// needs %ld.
std::string Formatar(const char* formato, auto... valores) {
  char texto[256];
  std::snprintf(texto, sizeof texto, formato, valores...);
  return texto;
}

int Giro(TETQOrientacao o) { return static_cast<int>(o); }

// Quotes in EPL texts are escaped by a backslash.
std::string AspasEPL(const std::string& texto) {
  std::string r;
  for (char c : texto) {
    // The backslash is escaped as well, otherwise one at the end of a text would swallow the
    // closing quote.
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r;
}

// ZPL takes ^ and ~ as commands: they leave the text.
std::string TextoZPL(const std::string& texto) {
  std::string r;
  for (char c : texto)
    if (c != '^' && c != '~') r += c;
  return r;
}

}  // namespace

// This and the lists below are built on first use and live until the program ends, so the returned
// references stay valid.
const std::vector<std::string>& NomesModelo() {
  static const std::vector<std::string> n = {"etqNenhum", "etqPpla", "etqPplb", "etqZPLII", "etqEpl2", "etqEscLabel"};
  return n;
}
const std::vector<std::string>& NomesDPI() {
  static const std::vector<std::string> n = {"dpi203", "dpi300", "dpi600"};
  return n;
}
const std::vector<std::string>& NomesBackFeed() {
  static const std::vector<std::string> n = {"bfNone", "bfOn", "bfOff"};
  return n;
}
const std::vector<std::string>& NomesPaginaCodigo() {
  static const std::vector<std::string> n = {"pceNone", "pce437", "pce850", "pce852", "pce860", "pce1250", "pce1252"};
  return n;
}
const std::vector<std::string>& NomesOrigem() {
  static const std::vector<std::string> n = {"ogNone", "ogTop", "ogBottom"};
  return n;
}

const char* const kPortasAceitas =
    "A porta pode ser LPTn ou COMn (n de 1 a 99), lp:<fila> (uma fila de impressão do sistema), USB:lpn, "
    "/dev/usb/lpn ou o caminho completo de um arquivo terminado em .prn (por exemplo /home/posto/etiquetas.prn).";

bool PortaEtiquetaValida(const std::string& porta) {
  // The whole name must match, in any case: LPT1 and COM99 pass, while LPT0 and COM100 do not.
  // "lp:" with no queue name is accepted.
  static const std::regex aceitas(
      R"(((LPT|COM)[1-9][0-9]?)|(lp:[A-Za-z0-9_.-]*)|(USB:lp[0-9]{1,2})|(/dev/usb/lp[0-9]{1,2})|(/.*\.prn))",
      std::regex::icase);
  if (!std::regex_match(porta, aceitas)) return false;
  // The pattern for .prn paths lets any characters through, so "/a/../b.prn" is refused only here.
  if (porta.find("..") != std::string::npos) return false;
  return true;
}

std::vector<std::string> PortasEtiqueta() {
  std::vector<std::string> portas;
  std::error_code erro;
  // With the error code given, a missing /dev/usb yields an empty listing instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator("/dev/usb", erro))
    if (e.path().filename().string().rfind("lp", 0) == 0) portas.push_back("USB:" + e.path().filename().string());
  for (int n = 0; n < 3; ++n)
    if (std::filesystem::exists("/dev/lp" + std::to_string(n), erro)) portas.push_back("LPT" + std::to_string(n + 1));
  return portas;
}

TFiscETQ::~TFiscETQ() { Desativar(); }

// Drawing and composing call this first, so their `default` branches are never reached by
// etqNenhum or etqEscLabel.
void TFiscETQ::Verificar() const {
  if (Modelo == TETQModelo::etqNenhum) throw EPosPrinterException("Modelo da impressora de etiquetas não informado");
  if (Modelo == TETQModelo::etqEscLabel)
    throw EPosPrinterException("Modelo de impressora de etiquetas não suportado: etqEscLabel");
}

void TFiscETQ::Ativar() {
  // The old port is closed before anything is checked, so a failed activation leaves none open and
  // Imprimir refuses to run.
  Desativar();
  Verificar();
  if (!PortaEtiquetaValida(Porta))
    throw EPosPrinterException("Porta da impressora de etiquetas inválida: " + Porta + ". " + kPortasAceitas);
  const std::string destino = Porta.rfind("USB:", 0) == 0 ? "/dev/usb/" + Porta.substr(4) : Porta;
  porta_.Open(destino);
  // Commands drawn before activation are discarded here, so a label has to be drawn after Ativar.
  linhas_.clear();
}

void TFiscETQ::Desativar() {
  if (porta_.IsOpen()) porta_.Close();
}

int TFiscETQ::Pontos(double mm) const {
  const int dpi = DPI == TETQDPI::dpi600 ? 600 : DPI == TETQDPI::dpi300 ? 300 : 203;
  // Rounds to the nearest dot: 10 mm is 79.92 dots at 203 dpi and becomes 80; at 300 dpi it
  // becomes 118.
  return static_cast<int>(std::lround(mm * dpi / 25.4));
}

void TFiscETQ::ImprimirTexto(TETQOrientacao o, int fonte, int multH, int multV, double v, double h,
                             const std::string& texto, int subFonte, bool reverso) {
  Verificar();
  // `v` is the distance down and `h` the distance across; the left margin is added to `h` alone.
  const int x = Pontos(h + MargemEsquerda), y = Pontos(v);
  switch (Modelo) {
    case TETQModelo::etqPpla:
      // Rotation, font, multipliers, sub-font; row and column in 0.1 mm.
      linhas_.push_back(Formatar("%d%d%d%d%03d%04ld%04ld", Giro(o) + 1, fonte, multH, multV, subFonte,
                                 std::lround(v * 10), std::lround((h + MargemEsquerda) * 10)) +
                        texto);
      break;
    case TETQModelo::etqZPLII:
      // Here the font number also scales the character size, height first: font 2 with multV 2 and
      // multH 1 gives 40 by 20 dots. Giro must lie in 0 to 3 to index the rotation letters.
      linhas_.push_back(Formatar("^FO%d,%d^A%d%c,%d,%d", x, y, fonte, "NRIB"[Giro(o)], 10 * multV * fonte,
                                 10 * multH * fonte) +
                        (reverso ? "^FR" : "") + "^FD" + TextoZPL(texto) + "^FS");
      break;
    default:  // EPL2 and PPLB
      linhas_.push_back(Formatar("A%d,%d,%d,%d,%d,%d,%c,\"", x, y, Giro(o), fonte, multH, multV, reverso ? 'R' : 'N') +
                        AspasEPL(texto) + "\"");
  }
}

void TFiscETQ::ImprimirBarras(TETQOrientacao o, TETQBarras tipo, int larga, int fina, double v, double h,
                              const std::string& codigo, double altura, bool mostrar, const std::string& tipoTexto) {
  Verificar();
  // A product without a bar code gets no bar code: a command with no digits
  // prints garbage or is refused by the printer.
  if (codigo.find_first_not_of(" \t") == std::string::npos) return;
  const int x = Pontos(h + MargemEsquerda), y = Pontos(v), alto = Pontos(altura);
  switch (Modelo) {
    case TETQModelo::etqPpla: {
      // The letter's case decides whether the digits are printed below the bars, so `mostrar` has
      // no effect once `tipoTexto` is given.
      const std::string t = !tipoTexto.empty() ? tipoTexto : tipo == TETQBarras::barEAN13 ? (mostrar ? "F" : "f")
                                                                                        : (mostrar ? "E" : "e");
      linhas_.push_back(Formatar("%d", Giro(o) + 1) + t +
                        Formatar("%d%d%03ld%04ld%04ld", larga, fina, std::lround(altura * 10), std::lround(v * 10),
                                 std::lround((h + MargemEsquerda) * 10)) +
                        codigo);
      break;
    }
    case TETQModelo::etqZPLII: {
      const std::string t = !tipoTexto.empty() ? tipoTexto : tipo == TETQBarras::barEAN13 ? "E" : "C";
      // The wide-to-narrow ratio is a whole-number division: 6 and 2 give 3, 5 and 2 give 2. When
      // `larga` is not above `fina`, or `fina` is 0, the ratio is 2, which also avoids dividing by
      // zero.
      linhas_.push_back(Formatar("^FO%d,%d^BY%d,%d.0,%d^B", x, y, fina, larga > fina && fina > 0 ? larga / fina : 2,
                                 alto) +
                        t + Formatar("%c,%d,%c,N^FD", "NRIB"[Giro(o)], alto, mostrar ? 'Y' : 'N') + TextoZPL(codigo) +
                        "^FS");
      break;
    }
    default: {
      const std::string t = !tipoTexto.empty() ? tipoTexto : tipo == TETQBarras::barEAN13 ? "E30" : "1";
      linhas_.push_back(Formatar("B%d,%d,%d,", x, y, Giro(o)) + t +
                        Formatar(",%d,%d,%d,%c,\"", fina, larga, alto, mostrar ? 'B' : 'N') + AspasEPL(codigo) + "\"");
    }
  }
}

void TFiscETQ::ImprimirCaixa(double v, double h, double largura, double altura, int espessuraV, int espessuraH,
                             int) {
  Verificar();
  const int x = Pontos(h + MargemEsquerda), y = Pontos(v);
  switch (Modelo) {
    case TETQModelo::etqPpla:
      // PPLA takes both line thicknesses, with position and size in tenths of a millimetre: a
      // width of 20 mm is written as 200.
      linhas_.push_back(Formatar("1X11000%04ld%04ldB%03ld%03ld%03d%03d", std::lround(v * 10),
                                 std::lround((h + MargemEsquerda) * 10), std::lround(largura * 10),
                                 std::lround(altura * 10), espessuraV, espessuraH));
      break;
    case TETQModelo::etqZPLII:
      // One thickness serves all four sides here, so the larger of the two is used.
      linhas_.push_back(Formatar("^FO%d,%d^GB%d,%d,%d^FS", x, y, Pontos(largura), Pontos(altura),
                                 std::max(espessuraV, espessuraH)));
      break;
    default:
      // EPL wants the opposite corner instead of a size: x 80 with a width of 20 mm at 203 dpi
      // (160 dots) ends at 240.
      linhas_.push_back(Formatar("X%d,%d,%d,%d,%d", x, y, std::max(espessuraV, espessuraH), x + Pontos(largura),
                                 y + Pontos(altura)));
  }
}

// Only composes: nothing is sent and linhas_ stays, so the bytes can be inspected before printing.
std::string TFiscETQ::Comandos(int copias, int avanco) const {
  Verificar();
  std::string s;
  const auto linha = [&s](const std::string& l, const char* fim = "\r\n") { s += l + fim; };
  switch (Modelo) {
    case TETQModelo::etqPpla:
      s += "\x02" "L\r\n";
      linha("D11");
      linha(Formatar("H%02d", std::clamp(Temperatura, 0, 30)));
      // Speed is a letter from A to P: 3 becomes D. A negative speed sends no command and leaves
      // the printer's own setting.
      if (Velocidade >= 0) linha(Formatar("P%c", static_cast<char>('A' + std::clamp(Velocidade, 0, 15))));
      for (const std::string& l : linhas_) linha(l);
      linha(Formatar("Q%04d", copias));
      linha("E");
      // The literal is split because "\x02f" would be read as the single hex escape 0x2F. The feed
      // is in tenths of a millimetre: 10 mm gives f100.
      if (avanco > 0) s += Formatar("\x02" "f%03ld\r\n", std::lround(avanco * 10.0));
      break;
    case TETQModelo::etqZPLII:
      s += Formatar("~SD%02d", std::clamp(Temperatura, 0, 30));
      s += "^XA";
      // The range starts at 1 here, so speed 0 is sent as 1.
      if (Velocidade >= 0) s += Formatar("^PR%d", std::clamp(Velocidade, 1, 14));
      if (LimparMemoria) s += "^MCY";
      for (const std::string& l : linhas_) s += l;
      s += Formatar("^PQ%d^XZ", copias);
      // The feed is a second, empty label whose length is the distance in dots.
      if (avanco > 0) s += Formatar("^XA^LL%d^XZ", Pontos(avanco));
      s += "\r\n";
      break;
    default:
      linha("");
      // Clears the image buffer, so it has to come before the drawing commands.
      if (LimparMemoria) linha("N");
      // The heat scale ends at 15 here, against 30 in the other two languages: a Temperatura of 20
      // is sent as D15.
      linha(Formatar("D%d", std::clamp(Temperatura, 0, 15)));
      if (Velocidade >= 0) linha(Formatar("S%d", Velocidade));
      for (const std::string& l : linhas_) linha(l);
      linha(Formatar("P%d", copias));
  }
  return s;
}

void TFiscETQ::Imprimir(int copias, int avanco) {
  if (!porta_.IsOpen()) throw EPosPrinterException("Impressora de etiquetas não ativada");
  // Composed before the list is emptied, so an unsupported model throws with the drawing intact.
  const std::string bytes = Comandos(copias, avanco);
  // Emptied before the write, so after a failed write the label must be drawn again and cannot mix
  // with the next one.
  linhas_.clear();
  porta_.Write(bytes);
}

}  // namespace devices
