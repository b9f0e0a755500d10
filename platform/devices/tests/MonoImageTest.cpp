/*
 * Builds small BMP files in memory and checks that TMonoImage turns them into the packed dot rows
 * a printer takes. One pattern, black on the diagonal and in the first column, is written in
 * several depths and row orders and must always give the same raster. The same picture is then
 * passed as a path, as base64 and as 0/1 lines, and damaged headers must be refused.
 */
#include "platform/devices/MonoImage.h"

#include "platform/devices/PosPrinterException.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace devices {
namespace {

using namespace std::string_literals;
using testing_support::TempDir;
using testing_support::WriteFile;

// Writes the low byte first whatever the host's byte order, so 54 becomes 36 00 00 00. The string
// must already be long enough, as nothing here grows it.
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

// A BMP of the given depth whose pixel (x, y) is black when `preto(x, y)`.
template <typename F>
std::string Bmp(int largura, int altura, int bits, F preto, bool deCimaParaBaixo = false) {
  const std::size_t paleta = bits == 1 ? 8 : 0;
  // BMP rows are padded to a multiple of 4 bytes: 10 pixels take 4 bytes at 1 bit, 32 at 24 bits
  // and 40 at 32 bits.
  const std::size_t linha = (static_cast<std::size_t>(largura) * bits + 31) / 32 * 4;
  // Pixels follow the 14-byte file header, the 40-byte info header and, at 1 bit, two palette
  // entries of 4 bytes.
  const std::size_t offset = 54 + paleta;
  std::string b(offset + linha * altura, '\0');
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offset));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(largura));
  // A negative height marks a file whose first row is the top one.
  Put32(b, 22, static_cast<std::uint32_t>(deCimaParaBaixo ? -altura : altura));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<std::uint16_t>(bits));
  if (bits == 1) {
    // Index 0 white, index 1 black.
    b[54] = b[55] = b[56] = static_cast<char>(0xFF);
    Put32(b, 46, 2);
  }
  for (int y = 0; y < altura; ++y) {
    // In the usual bottom-up order, the top row of a 3-row picture is row 2 of the file.
    const int linhaArquivo = deCimaParaBaixo ? y : altura - 1 - y;
    const std::size_t base = offset + linha * linhaArquivo;
    for (int x = 0; x < largura; ++x) {
      const bool p = preto(x, y);
      if (bits == 1) {
        // The leftmost pixel is the highest bit of its byte.
        if (p) b[base + x / 8] |= static_cast<char>(0x80 >> (x % 8));
      } else {
        const char v = p ? '\0' : static_cast<char>(0xFF);
        for (int c = 0; c < bits / 8; ++c) b[base + x * (bits / 8) + c] = v;
      }
    }
  }
  return b;
}

// Black on the diagonal and along the first column.
bool Padrao(int x, int y) { return x == y || x == 0; }

std::string RasterEsperado() {
  // 10 x 3 dots: two bytes per row.
  return "\x80\x00\xC0\x00\xA0\x00"s;
}

class BmpDepthTest : public ::testing::TestWithParam<int> {};

TEST_P(BmpDepthTest, ReadsBlackDotsBottomUp) {
  const TMonoImage img = TMonoImage::FromBmp(Bmp(10, 3, GetParam(), Padrao));
  EXPECT_EQ(img.Largura(), 10);
  EXPECT_EQ(img.Altura(), 3);
  EXPECT_EQ(img.RasterBytes(), RasterEsperado());
}

TEST_P(BmpDepthTest, ReadsTopDownFiles) {
  EXPECT_EQ(TMonoImage::FromBmp(Bmp(10, 3, GetParam(), Padrao, true)).RasterBytes(), RasterEsperado());
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpDepthTest, ::testing::Values(1, 24, 32));

TEST(MonoImageTest, TagContentForms) {
  TempDir dir;
  const std::string bmp = Bmp(10, 3, 1, Padrao);
  WriteFile(dir.Path() / "logo.bmp", bmp);
  EXPECT_EQ(TMonoImage::FromTagContent(dir.File("logo.bmp")).RasterBytes(), RasterEsperado());

  // The 74-byte file needs 100 characters. EVP_EncodeBlock also writes a closing zero, which lands
  // on the string's own terminator.
  std::string base64(4 * ((bmp.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), reinterpret_cast<const unsigned char*>(bmp.data()),
                  static_cast<int>(bmp.size()));
  base64.insert(20, "\r\n");  // streams are often wrapped
  EXPECT_EQ(TMonoImage::FromTagContent(base64).RasterBytes(), RasterEsperado());

  // The last line is shorter than the others; its missing dots count as white.
  EXPECT_EQ(TMonoImage::FromTagContent("1000000000\r\n1100000000\r\n101").RasterBytes(), RasterEsperado());
}

TEST(MonoImageTest, DamagedOrForeignFilesAreRefused) {
  std::string truncado = Bmp(10, 3, 24, Padrao);
  // The header still declares the full size, so the pixel data ends 5 bytes early.
  truncado.resize(truncado.size() - 5);
  std::string comprimido = Bmp(10, 3, 24, Padrao);
  // Offset 30 is the compression field, and 1 means run-length coding.
  Put32(comprimido, 30, 1);
  std::string enorme = Bmp(10, 3, 24, Padrao);
  // Offset 18 is the width, now far beyond the pixel data present.
  Put32(enorme, 18, 100000);
  for (const std::string& bytes : {truncado, comprimido, enorme, "BM"s, "GIF89a"s})
    EXPECT_THROW(TMonoImage::FromBmp(bytes), EPosPrinterException);
  EXPECT_THROW(TMonoImage::FromTagContent("logo.png"), EPosPrinterException);
  EXPECT_FALSE(TMonoImage::IsPrintable("não é imagem"));
}

}  // namespace
}  // namespace devices
