/*
 * Turns the content of a picture tag into a grid of black and white dots and packs that grid for
 * raster printing. FromTagContent recognises the form and hands it to FromBmp or FromAsciiArt,
 * which check sizes before allocating the grid. RasterBytes then reads the finished grid. Content
 * that fails a check raises EPosPrinterException, which IsPrintable turns into false.
 */
#include "platform/devices/MonoImage.h"

#include "platform/devices/PosPrinterException.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <openssl/evp.h>
#include <sys/stat.h>

namespace devices {
namespace {

// The largest picture a receipt printer is asked to take (a 112 mm head has 832
// dots); bigger dimensions mean a damaged or foreign file.
constexpr int kMaxLado = 4096;

// Little-endian, as BMP stores its numbers: 36 00 00 00 in hex is 54. There is no bounds check
// here, so callers must first know that at + 3 lies inside the data.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8) |
         (static_cast<std::uint8_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24);
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// Weighted brightness in integers, the weights adding up to 1000. A grey of 127 is dark and one of
// 128 is not.
bool Escuro(unsigned r, unsigned g, unsigned b) { return (299 * r + 587 * g + 114 * b) / 1000 < 128; }

// At least one digit is required, so blank text is not taken for a picture.
bool IsAsciiArt(std::string_view s) {
  bool temDigito = false;
  for (char c : s) {
    if (c == '0' || c == '1') temDigito = true;
    else if (c != '\r' && c != '\n' && c != ' ' && c != '\t') return false;
  }
  return temDigito;
}

// Directories and devices fail this test, so ReadWholeFile is not started on them.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EPosPrinterException("Não foi possível ler a imagem " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Base64 text (line breaks allowed) to bytes; empty when it is not base64.
std::string DecodeBase64(std::string_view texto) {
  std::string limpo;
  for (char c : texto)
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t') limpo += c;
  // Base64 comes in groups of four characters, each giving three bytes. This also sizes the output
  // buffer that the decoder fills.
  if (limpo.empty() || limpo.size() % 4 != 0) return {};
  std::string saida(limpo.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                          reinterpret_cast<const unsigned char*>(limpo.data()), static_cast<int>(limpo.size()));
  if (n < 0) return {};
  // EVP_DecodeBlock counts the padding as decoded zero bytes, so they are cut off: "TQ==" decodes
  // to 3 bytes, and 2 are removed to leave 1.
  std::size_t padding = limpo.size() - limpo.find_last_not_of('=') - 1;
  saida.resize(static_cast<std::size_t>(n) - std::min<std::size_t>(padding, 2));
  return saida;
}

// 54 bytes are the 14-byte file header plus the 40-byte information header. FromBmp's reads at
// fixed positions depend on this minimum.
bool LooksLikeBmp(std::string_view bytes) { return bytes.size() >= 54 && bytes[0] == 'B' && bytes[1] == 'M'; }

}  // namespace

// Every dot starts white, and the size must already have been checked as positive and within
// limits.
TMonoImage::TMonoImage(int largura, int altura)
    : largura_(largura), altura_(altura), pixels_(static_cast<std::size_t>(largura) * altura, 0) {}

TMonoImage TMonoImage::FromBmp(std::string_view b) {
  if (!LooksLikeBmp(b)) throw EPosPrinterException("Imagem BMP inválida");
  const std::uint32_t offset = U32(b, 10);
  const std::uint32_t headerSize = U32(b, 14);
  if (headerSize < 40 || 14 + static_cast<std::size_t>(headerSize) > b.size())
    throw EPosPrinterException("Imagem BMP inválida: cabeçalho não suportado");
  const auto largura = static_cast<std::int32_t>(U32(b, 18));
  const auto alturaBruta = static_cast<std::int32_t>(U32(b, 22));
  const std::uint16_t bits = U16(b, 28);
  const std::uint32_t compressao = U32(b, 30);
  const bool deCimaParaBaixo = alturaBruta < 0;
  // Widened to 64 bits before the sign change, because the lowest 32-bit value has no positive
  // counterpart. A negative height marks rows stored from the top down.
  const std::int64_t altura = deCimaParaBaixo ? -static_cast<std::int64_t>(alturaBruta) : alturaBruta;
  if (largura <= 0 || altura <= 0 || largura > kMaxLado || altura > kMaxLado)
    throw EPosPrinterException("Imagem BMP inválida: dimensões fora do limite");
  if (compressao != 0 || (bits != 1 && bits != 8 && bits != 24 && bits != 32))
    throw EPosPrinterException("Imagem BMP não suportada: use BMP sem compressão de 1, 8, 24 ou 32 bits");

  // File rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits take 30 bytes and occupy
  // 32.
  const std::size_t linha = (static_cast<std::size_t>(largura) * bits + 31) / 32 * 4;
  // The offset is tested first so that the unsigned subtraction cannot wrap. Past this check,
  // every pixel read below stays inside the data.
  if (offset > b.size() || linha * static_cast<std::size_t>(altura) > b.size() - offset)
    throw EPosPrinterException("Imagem BMP inválida: dados incompletos");

  // Palette entries (B, G, R, 0) decide which index is dark.
  std::vector<bool> paletaEscura;
  if (bits <= 8) {
    const std::size_t inicio = 14 + headerSize;
    std::uint32_t cores = U32(b, 46);
    // Zero stands for a full palette: 2 entries at 1 bit, 256 at 8 bits.
    if (cores == 0) cores = 1u << bits;
    if (cores > (1u << bits) || inicio + cores * 4 > offset) throw EPosPrinterException("Imagem BMP inválida: paleta");
    for (std::uint32_t i = 0; i < cores; ++i) {
      const std::size_t at = inicio + i * 4;
      paletaEscura.push_back(Escuro(static_cast<std::uint8_t>(b[at + 2]), static_cast<std::uint8_t>(b[at + 1]),
                                    static_cast<std::uint8_t>(b[at])));
    }
  }

  TMonoImage img(largura, static_cast<int>(altura));
  for (int y = 0; y < img.altura_; ++y) {
    // With a positive height the last file row is the top of the picture: of 10 rows, y = 0 reads
    // row 9.
    const int linhaArquivo = deCimaParaBaixo ? y : img.altura_ - 1 - y;
    const std::size_t base = offset + linha * static_cast<std::size_t>(linhaArquivo);
    for (int x = 0; x < largura; ++x) {
      bool preto = false;
      if (bits == 1) {
        // The leftmost pixel is the high bit, so x = 10 is in the second byte, shifted right by 5.
        unsigned idx = (static_cast<std::uint8_t>(b[base + x / 8]) >> (7 - x % 8)) & 1;
        preto = idx < paletaEscura.size() && paletaEscura[idx];
      } else if (bits == 8) {
        unsigned idx = static_cast<std::uint8_t>(b[base + x]);
        // An index beyond a shortened palette prints as white instead of reading past its end.
        preto = idx < paletaEscura.size() && paletaEscura[idx];
      } else {
        // Three or four bytes per pixel, in the order B, G, R; the fourth is ignored.
        const std::size_t at = base + static_cast<std::size_t>(x) * (bits / 8);
        preto = Escuro(static_cast<std::uint8_t>(b[at + 2]), static_cast<std::uint8_t>(b[at + 1]),
                       static_cast<std::uint8_t>(b[at]));
      }
      img.SetPreto(x, y, preto);
    }
  }
  return img;
}

TMonoImage TMonoImage::FromAsciiArt(std::string_view texto) {
  // Carriage returns and blanks are skipped below. Empty lines at the end are dropped, while those
  // before the last drawn line remain as white rows.
  std::vector<std::string> linhas{""};
  for (char c : texto) {
    if (c == '\n') linhas.emplace_back();
    else if (c == '0' || c == '1') linhas.back() += c;
  }
  while (!linhas.empty() && linhas.back().empty()) linhas.pop_back();
  std::size_t largura = 0;
  for (const auto& l : linhas) largura = std::max(largura, l.size());
  if (largura == 0) throw EPosPrinterException("Imagem vazia");
  if (largura > static_cast<std::size_t>(kMaxLado) || linhas.size() > static_cast<std::size_t>(kMaxLado))
    throw EPosPrinterException("Imagem fora do limite de tamanho");
  TMonoImage img(static_cast<int>(largura), static_cast<int>(linhas.size()));
  // The longest line sets the width; shorter ones stay white on the right.
  for (std::size_t y = 0; y < linhas.size(); ++y)
    for (std::size_t x = 0; x < linhas[y].size(); ++x) img.SetPreto(static_cast<int>(x), static_cast<int>(y), linhas[y][x] == '1');
  return img;
}

// The order of the tests matters. Text made only of 0, 1 and blanks is a drawing even if a file
// has that name, and an existing file is read as a BMP with no later try as base64.
TMonoImage TMonoImage::FromTagContent(std::string_view conteudo) {
  if (IsAsciiArt(conteudo)) return FromAsciiArt(conteudo);
  const std::string texto(conteudo);
  if (IsRegularFile(texto)) return FromBmp(ReadWholeFile(texto));
  if (std::string bytes = DecodeBase64(conteudo); LooksLikeBmp(bytes)) return FromBmp(bytes);
  throw EPosPrinterException("Imagem não reconhecida: informe um arquivo BMP, um BMP em base64 ou linhas de 0 e 1");
}

// Does the full decoding that printing does, so both judge the content by the same rules. Other
// exception types still reach the caller.
bool TMonoImage::IsPrintable(std::string_view conteudo) {
  try {
    FromTagContent(conteudo);
    return true;
  } catch (const EPosPrinterException&) {
    return false;
  }
}

std::string TMonoImage::RasterBytes() const {
  // Rounded up to whole bytes: a width of 10 takes 2 bytes per row, and dot 9 sets 0x40 in the
  // second. The unused low bits stay 0.
  const int bytesPorLinha = (largura_ + 7) / 8;
  std::string out(static_cast<std::size_t>(bytesPorLinha) * altura_, '\0');
  for (int y = 0; y < altura_; ++y)
    for (int x = 0; x < largura_; ++x)
      if (Preto(x, y)) out[static_cast<std::size_t>(y) * bytesPorLinha + x / 8] |= static_cast<char>(0x80 >> (x % 8));
  return out;
}

}  // namespace devices
