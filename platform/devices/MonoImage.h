#pragma once
// A black-and-white picture for raster printing, read from the forms the "<bmp>"
// tag accepts: a BMP file path, a base64 stream of a BMP file, or lines of "0"
// and "1" (one character per dot, "1" black).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devices {

class TMonoImage {
public:
  TMonoImage() = default;
  TMonoImage(int largura, int altura);

  // Throws EPosPrinterException when the text is none of the three forms.
  static TMonoImage FromTagContent(std::string_view conteudo);
  static bool IsPrintable(std::string_view conteudo);

  // Uncompressed BMP of 1, 8, 24 or 32 bits per pixel; darker than mid-grey is black.
  static TMonoImage FromBmp(std::string_view bytes);
  static TMonoImage FromAsciiArt(std::string_view texto);

  int Largura() const { return largura_; }
  int Altura() const { return altura_; }
  bool Preto(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * largura_ + x] != 0; }
  void SetPreto(int x, int y, bool preto) { pixels_[static_cast<std::size_t>(y) * largura_ + x] = preto; }

  // Rows of ceil(width / 8) bytes, leftmost dot in the high bit, 1 = black.
  std::string RasterBytes() const;

private:
  int largura_ = 0;
  int altura_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace devices
