/*
 * Joins the buffered receipt lines, has the tag translator turn them into the model's bytes and
 * writes those to the port. Imprimir relies on GerarBytes for the content and on the state left by
 * Ativar to decide whether it opens the port itself. The height helpers only compute dots for page
 * layout and send nothing.
 */
#include "platform/devices/FiscPosPrinter.h"

#include "platform/devices/MonoImage.h"
#include "platform/devices/PosPrinterException.h"
#include "platform/devices/PosTagTranslator.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace devices {
namespace {

// The printer's default line spacing (1/6 inch) in dots.
constexpr int kAlturaLinhaPadrao = 30;

// Data capacity of each QR version at error level M: byte mode and alphanumeric mode.
constexpr std::array<int, 40> kCapacidadeBytesM{
    14,  26,  42,  62,  84,  106, 122, 152, 180, 213, 251, 287, 331, 362,
    412, 450, 504, 560, 624, 666, 711, 779, 857, 911, 997, 1059, 1125, 1190,
    1264, 1370, 1452, 1538, 1628, 1722, 1809, 1911, 1989, 2099, 2213, 2331};
constexpr std::array<int, 40> kCapacidadeAlfanumericaM{
    20,  38,  61,  90,  122, 154, 178, 221, 262, 311, 366, 419, 483, 528,
    600, 656, 734, 816, 909, 970, 1035, 1134, 1248, 1326, 1451, 1542, 1637, 1732,
    1839, 1994, 2113, 2238, 2369, 2506, 2632, 2780, 2894, 3054, 3220, 3391};

// One character outside the 45 of the QR alphanumeric set, such as a lower-case letter, puts the
// whole text on the byte-mode table. An empty text counts as alphanumeric.
bool Alfanumerico(std::string_view s) {
  constexpr std::string_view kConjunto = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  for (char c : s)
    if (kConjunto.find(c) == std::string_view::npos) return false;
  return true;
}

}  // namespace

void TFiscPosPrinter::VerificarModelo() const {
  if (Modelo == TPosPrinterModelo::ppExterno)
    throw EPosPrinterException("Modelo de impressora ppExterno não suportado: escolha ppTexto ou um modelo ESC/POS");
}

void TFiscPosPrinter::Ativar() {
  VerificarModelo();
  spoolerAtivo_ = false;
  // The spooler sends a job only when its input ends: a port held open would
  // keep every receipt back until the printer is deactivated.
  if (TPrinterPort::IsSpooler(Porta)) {
    // From here Ativo answers from the flag alone, since the port itself stays closed between
    // jobs.
    port_.Close();
    spoolerAtivo_ = true;
    return;
  }
  port_.Open(Porta);
}

void TFiscPosPrinter::Desativar() {
  spoolerAtivo_ = false;
  port_.Close();
}

std::string TFiscPosPrinter::GerarBytes(const std::string& AString, bool PulaLinha, bool DecodificarTags,
                                        bool CodificarPagina) const {
  std::string texto;
  for (std::size_t i = 0; i < Buffer.size(); ++i) {
    if (i > 0) texto += '\n';
    texto += Buffer[i];
  }
  // Lines "A" and "B" with "C" give "A\nB\nC". An empty AString adds no separator, so a line feed
  // at the end comes only from PulaLinha.
  if (!Buffer.empty() && !AString.empty()) texto += '\n';
  texto += AString;
  if (PulaLinha) texto += '\n';
  return TPosTagTranslator(*this).Traduzir(texto, DecodificarTags, CodificarPagina);
}

void TFiscPosPrinter::Imprimir(const std::string& AString, bool PulaLinha, bool DecodificarTags,
                               bool CodificarPagina, int Copias) {
  VerificarModelo();
  // A port already open is used and left open. Only a port opened by this call is closed by it.
  const bool abrirAqui = !port_.IsOpen() && (ControlePorta || spoolerAtivo_);
  if (!port_.IsOpen() && !abrirAqui) throw EPosPrinterException("Impressora não está ativa");
  // Translate first: a tag that cannot be printed must fail before any byte goes out.
  const std::string bytes = GerarBytes(AString, PulaLinha, DecodificarTags, CodificarPagina);
  if (abrirAqui) port_.Open(Porta);
  try {
    // The copies share one opening of the port, so on a spooler they form a single job.
    for (int i = 0; i < Copias; ++i) port_.Write(bytes);
  } catch (...) {
    if (abrirAqui) {
      // A second failure while closing is swallowed so that the caller gets the original write
      // error.
      try {
        port_.Close();
      } catch (...) {
      }
    }
    throw;
  }
  // Closing comes before the clearing: if it throws, the receipt is still in Buffer.
  if (abrirAqui) port_.Close();
  Buffer.clear();
}

bool TFiscPosPrinter::ValidaLogoBmp(const std::string& APathLogo) const {
  return !APathLogo.empty() && TMonoImage::IsPrintable(APathLogo);
}

int TFiscPosPrinter::CalcularAlturaTexto(int ALinhas) const {
  return ALinhas * (EspacoEntreLinhas > 0 ? EspacoEntreLinhas : kAlturaLinhaPadrao);
}

int TFiscPosPrinter::CalcularAlturaQRCodeAlfaNumM(const std::string& QRCodeData) const {
  const auto& capacidade = Alfanumerico(QRCodeData) ? kCapacidadeAlfanumericaM : kCapacidadeBytesM;
  // Text longer than the last capacity keeps version 40.
  int versao = 40;
  for (int v = 1; v <= 40; ++v) {
    if (static_cast<int>(QRCodeData.size()) <= capacidade[v - 1]) {
      versao = v;
      break;
    }
  }
  // For example, 100 bytes with lower-case letters exceed 84 and fit 106, so version 6: 17 + 24 =
  // 41 modules, or 164 dots at width 4.
  const int modulos = 17 + 4 * versao;
  return modulos * std::clamp(ConfigQRCode.LarguraModulo, 1, 16);
}

std::string TFiscPosPrinter::ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura,
                                                       int ADirecao) const {
  // Height comes before width. The translator reads the five numbers by position, so this order
  // must match its Regiao.
  return "<mp_regiao>" + std::to_string(AEsquerda) + "," + std::to_string(ATopo) + "," + std::to_string(AAltura) +
         "," + std::to_string(ALargura) + "," + std::to_string(ADirecao) + "</mp_regiao>";
}

}  // namespace devices
