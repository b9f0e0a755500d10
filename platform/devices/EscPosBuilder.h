#pragma once
// ESC/POS command bytes, one method per printer function, with the text converted
// to the printer's code page. The byte values follow the common ESC/POS
// reference set that Epson-compatible receipt printers accept.

#include "platform/devices/CodePage.h"
#include "platform/devices/PosPrinterSettings.h"

#include <string>
#include <string_view>

namespace devices {

class TMonoImage;

enum class TPosAlinhamento { Esquerda = 0, Centro = 1, Direita = 2 };

struct TPosFonte {
  bool Negrito = false;
  bool Condensada = false;
  bool Expandida = false;
  bool operator==(const TPosFonte&) const = default;
};

class TEscPosBuilder {
public:
  explicit TEscPosBuilder(TPosPaginaCodigo pagina = kPaginaCodigoPadrao) : pagina_(pagina) {}

  void Inicializar();                   // ESC @
  void SelecionarPaginaCodigo();        // ESC t n
  void EspacoEntreLinhas(int pontos);   // ESC 3 n, or ESC 2 (printer default) for 0
  void Alinhar(TPosAlinhamento alinhamento);
  void Fonte(const TPosFonte& fonte);   // ESC ! n: font B, emphasis and double width at once
  // Printable text; converted to the code page when `codificar`. Control bytes are
  // dropped so that text from documents cannot pose as printer commands.
  void Texto(std::string_view utf8, bool codificar = true);
  void AvancarLinha(int linhas = 1);    // LF
  void AvancarPapel(int linhas);        // ESC d n
  void Cortar(bool parcial = false);    // GS V: feed to the cutter, then cut
  void LogoArmazenado(const TConfigLogo& logo);  // GS ( L, function 69
  void ImagemRaster(const TMonoImage& imagem);   // GS v 0
  void QRCode(const TConfigQRCode& config, std::string_view dados);  // GS ( k
  void ModoPagina();                    // ESC L
  void RegiaoModoPagina(int esquerda, int topo, int altura, int largura, int direcao);  // ESC W, ESC T
  void ImprimirPagina();                // FF: prints the page and returns to standard mode
  void Bruto(std::string_view bytes);

  bool InicioDeLinha() const { return inicioDeLinha_; }
  const std::string& Bytes() const { return bytes_; }
  std::string Extrair();

private:
  void Comando(std::initializer_list<unsigned char> bytes);

  TPosPaginaCodigo pagina_;
  std::string bytes_;
  bool inicioDeLinha_ = true;
};

}  // namespace devices
