#pragma once
// Stand-in for the Daruma printer library: the calls the receipt dispatch and
// the order desk make, carried out on a port or file with ESC/POS bytes.
//
// Tags it interprets in printed text: "<l></l>" line feed, "<sl>N</sl>" N blank
// lines, "<gui></gui>" paper cut, "<n>…</n>" and "<b>…</b>" bold,
// "<e>…</e>" expanded; any other text prints as it stands.
//
// Status codes: 1 ready, 0 printer off (port cannot be opened), -27 generic error
// (no port registered). The calls return 1 on success and -27 on failure, as the
// library does; `UltimoErro` keeps the reason of the last failure.

#include "platform/devices/CodePage.h"

#include <string>

namespace devices {

class TDarumaFramework {
public:
  explicit TDarumaFramework(TPosPaginaCodigo pagina = kPaginaCodigoPadrao) : pagina_(pagina) {}

  int regPortaComunicacao_DUAL_DarumaFramework(const std::string& porta);
  int rStatusImpressora_DUAL_DarumaFramework() const;
  // `tamanho` 0 prints the whole text, otherwise its first `tamanho` bytes.
  int iImprimirTexto_DUAL_DarumaFramework(const std::string& texto, int tamanho);
  int iAcionarGaveta_DUAL_DarumaFramework();

  // The ESC/POS bytes a text is printed as.
  std::string Traduzir(const std::string& texto) const;
  const std::string& UltimoErro() const { return ultimoErro_; }

  static constexpr int kPronta = 1;
  static constexpr int kDesligada = 0;
  static constexpr int kErroGenerico = -27;

private:
  int Enviar(const std::string& bytes);

  TPosPaginaCodigo pagina_;
  std::string porta_;
  std::string ultimoErro_;
};

}  // namespace devices
