/*
 * Builds a print job in memory as a run of ESC/POS bytes. Commands and text are appended to one
 * buffer in call order, so a font or alignment has to be set before the text it applies to, and
 * Extrair hands the bytes over and leaves the builder empty for the next job. A flag beside the
 * buffer tells whether printing stands at the start of a line; the Daruma translation reads it
 * before a cut.
 */
#include "platform/devices/EscPosBuilder.h"

#include "platform/devices/MonoImage.h"
#include "platform/devices/PosPrinterException.h"

#include <algorithm>

namespace devices {
namespace {

constexpr unsigned char ESC = 0x1B, GS = 0x1D, LF = 0x0A, FF = 0x0C;

unsigned char Byte(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }
// Two-byte parameters go low byte first: 300 is sent as 0x2C, 0x01.
unsigned char Lo(int v) { return static_cast<unsigned char>(v & 0xFF); }
unsigned char Hi(int v) { return static_cast<unsigned char>((v >> 8) & 0xFF); }

}  // namespace

void TEscPosBuilder::Comando(std::initializer_list<unsigned char> bytes) {
  for (unsigned char b : bytes) bytes_ += static_cast<char>(b);
}

void TEscPosBuilder::Inicializar() {
  Comando({ESC, '@'});
  inicioDeLinha_ = true;
}

void TEscPosBuilder::SelecionarPaginaCodigo() { Comando({ESC, 't', EscPosNumeroPagina(pagina_)}); }

void TEscPosBuilder::EspacoEntreLinhas(int pontos) {
  if (pontos > 0) Comando({ESC, '3', Byte(pontos)});
  else Comando({ESC, '2'});
}

void TEscPosBuilder::Alinhar(TPosAlinhamento alinhamento) {
  Comando({ESC, 'a', static_cast<unsigned char>(alinhamento)});
}

void TEscPosBuilder::Fonte(const TPosFonte& fonte) {
  // One byte sets all three attributes at once: bold with double width gives 0x28, and a default
  // TPosFonte gives 0, which turns them all off.
  unsigned char modo = 0;
  if (fonte.Condensada) modo |= 0x01;
  if (fonte.Negrito) modo |= 0x08;
  if (fonte.Expandida) modo |= 0x20;
  Comando({ESC, '!', modo});
}

void TEscPosBuilder::Texto(std::string_view utf8, bool codificar) {
  std::string limpo;
  limpo.reserve(utf8.size());
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    // UTF-8 sequences survive because their bytes are 0x80 or higher; tabs and line breaks are
    // lost, so lines must be ended with AvancarLinha.
    if (u >= 0x20 && u != 0x7F) limpo += c;
  }
  // Nothing printable was left, so the line-start flag must stay as it was.
  if (limpo.empty()) return;
  bytes_ += codificar ? CodificarTexto(limpo, pagina_) : limpo;
  inicioDeLinha_ = false;
}

void TEscPosBuilder::AvancarLinha(int linhas) {
  for (int i = 0; i < linhas; ++i) bytes_ += static_cast<char>(LF);
  if (linhas > 0) inicioDeLinha_ = true;
}

void TEscPosBuilder::AvancarPapel(int linhas) {
  if (linhas <= 0) return;
  Comando({ESC, 'd', Byte(linhas)});
  inicioDeLinha_ = true;
}

void TEscPosBuilder::Cortar(bool parcial) {
  Comando({GS, 'V', static_cast<unsigned char>(parcial ? 66 : 65), 0});
  inicioDeLinha_ = true;
}

void TEscPosBuilder::LogoArmazenado(const TConfigLogo& logo) {
  // The 6, 0 is the length of what follows, low byte first: two function bytes, two key codes and
  // two scale factors.
  Comando({GS, '(', 'L', 6, 0, 48, 69, Byte(logo.KeyCode1), Byte(logo.KeyCode2),
           Byte(std::clamp(logo.FatorX, 1, 2)), Byte(std::clamp(logo.FatorY, 1, 2))});
  inicioDeLinha_ = true;
}

void TEscPosBuilder::ImagemRaster(const TMonoImage& imagem) {
  // Rows are padded to whole bytes: 385 dots take 49 bytes.
  const int bytesPorLinha = (imagem.Largura() + 7) / 8;
  Comando({GS, 'v', '0', 0, Lo(bytesPorLinha), Hi(bytesPorLinha), Lo(imagem.Altura()), Hi(imagem.Altura())});
  bytes_ += imagem.RasterBytes();
  inicioDeLinha_ = true;
}

void TEscPosBuilder::QRCode(const TConfigQRCode& config, std::string_view dados) {
  // The symbol store holds at most 7089 data bytes (version 40, level L).
  constexpr std::size_t kMaxDados = 7089;
  if (dados.empty()) return;
  if (dados.size() > kMaxDados) throw EPosPrinterException("Texto do QR Code excede 7089 caracteres");
  const unsigned char modelo = config.Tipo == 1 ? 49 : 50;
  Comando({GS, '(', 'k', 4, 0, 49, 65, modelo, 0});
  Comando({GS, '(', 'k', 3, 0, 49, 67, Byte(std::clamp(config.LarguraModulo, 1, 16))});
  Comando({GS, '(', 'k', 3, 0, 49, 69, static_cast<unsigned char>(48 + std::clamp(config.ErrorLevel, 0, 3))});
  // The length also covers the three bytes 49, 80, 48 ahead of the data: 300 data bytes give 303,
  // sent as 0x2F, 0x01.
  const int tamanho = static_cast<int>(dados.size()) + 3;
  Comando({GS, '(', 'k', Lo(tamanho), Hi(tamanho), 49, 80, 48});
  bytes_ += dados;
  // Prints the stored symbol, so its settings and data have to be sent before this.
  Comando({GS, '(', 'k', 3, 0, 49, 81, 48});
  inicioDeLinha_ = true;
}

void TEscPosBuilder::ModoPagina() { Comando({ESC, 'L'}); }

void TEscPosBuilder::RegiaoModoPagina(int esquerda, int topo, int altura, int largura, int direcao) {
  esquerda = std::clamp(esquerda, 0, 0xFFFF);
  topo = std::clamp(topo, 0, 0xFFFF);
  altura = std::clamp(altura, 0, 0xFFFF);
  largura = std::clamp(largura, 0, 0xFFFF);
  // The command takes width before height, the reverse of the parameter order.
  Comando({ESC, 'W', Lo(esquerda), Hi(esquerda), Lo(topo), Hi(topo), Lo(largura), Hi(largura), Lo(altura), Hi(altura)});
  Comando({ESC, 'T', static_cast<unsigned char>(std::clamp(direcao, 0, 3))});
  inicioDeLinha_ = true;
}

void TEscPosBuilder::ImprimirPagina() {
  Comando({FF});
  inicioDeLinha_ = true;
}

// Skips both the control-byte filter and the code page, and leaves the line-start flag unchanged.
void TEscPosBuilder::Bruto(std::string_view bytes) { bytes_ += bytes; }

std::string TEscPosBuilder::Extrair() {
  std::string out;
  out.swap(bytes_);
  inicioDeLinha_ = true;
  return out;
}

}  // namespace devices
