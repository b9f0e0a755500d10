/*
 * Turns text with print tags into ESC/POS bytes and sends them to the registered port. The port
 * name has to be registered first; until then the status and sending calls return kErroGenerico.
 * Printing cuts the text to length, translates it with a TEscPosBuilder made for that one call and
 * hands the bytes to Enviar, which the drawer pulse also goes through. No connection is held
 * between calls: Enviar opens and closes the port each time.
 */
#include "platform/devices/DarumaFramework.h"

#include "platform/devices/CashDrawer.h"
#include "platform/devices/EscPosBuilder.h"
#include "platform/devices/PosPrinterException.h"
#include "platform/devices/PrinterPort.h"

#include <cctype>
#include <algorithm>
#include <charconv>

namespace devices {
namespace {

// Ignores case by lowering the text alone, so `tag` must be given in lower case. `pos` must not
// exceed s.size(), or the unsigned subtraction wraps round.
bool At(const std::string& s, std::size_t pos, std::string_view tag) {
  if (s.size() - pos < tag.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[pos + i])) != tag[i]) return false;
  return true;
}

// The most blank lines one "<sl>" asks for; more is taken as a typing error.
constexpr int kMaxLinhasSalto = 99;

}  // namespace

int TDarumaFramework::regPortaComunicacao_DUAL_DarumaFramework(const std::string& porta) {
  porta_ = porta;
  return kPronta;
}

int TDarumaFramework::rStatusImpressora_DUAL_DarumaFramework() const {
  if (porta_.empty()) return kErroGenerico;
  return TPrinterPort::CanOpen(porta_) ? kPronta : kDesligada;
}

std::string TDarumaFramework::Traduzir(const std::string& texto) const {
  TEscPosBuilder out(pagina_);
  out.SelecionarPaginaCodigo();
  TPosFonte fonte;
  std::string pendente;
  const auto flush = [&] {
    out.Texto(pendente);
    pendente.clear();
  };
  const auto fonteNova = [&](TPosFonte f) {
    // Text gathered so far belongs to the old font, so it goes out before the font command.
    flush();
    fonte = f;
    out.Fonte(fonte);
  };
  for (std::size_t pos = 0; pos < texto.size();) {
    TPosFonte f = fonte;
    if (At(texto, pos, "<l></l>")) {
      flush();
      out.AvancarLinha();
      pos += 7;
    } else if (At(texto, pos, "<gui></gui>")) {
      flush();
      // A line still being filled is ended first, so "Total<gui></gui>" gives a line feed and then
      // the cut.
      if (!out.InicioDeLinha()) out.AvancarLinha();
      out.Cortar();
      pos += 11;
    } else if (At(texto, pos, "<sl>") && texto.find("</sl>", pos) != std::string::npos) {
      const std::size_t fim = texto.find("</sl>", pos);
      int n = 0;
      auto [p, ec] = std::from_chars(texto.data() + pos + 4, texto.data() + fim, n);
      flush();
      // Only a whole number counts: "<sl>3</sl>" gives 3 feeds, 150 is limited to 99, and
      // "<sl>3x</sl>" is dropped without a feed.
      if (ec == std::errc() && p == texto.data() + fim) out.AvancarLinha(std::clamp(n, 0, kMaxLinhasSalto));
      pos = fim + 5;
    } else if (At(texto, pos, "<n>") || At(texto, pos, "<b>")) {
      f.Negrito = true;
      fonteNova(f);
      pos += 3;
    } else if (At(texto, pos, "</n>") || At(texto, pos, "</b>")) {
      f.Negrito = false;
      fonteNova(f);
      pos += 4;
    } else if (At(texto, pos, "<e>")) {
      f.Expandida = true;
      fonteNova(f);
      pos += 3;
    } else if (At(texto, pos, "</e>")) {
      f.Expandida = false;
      fonteNova(f);
      pos += 4;
    } else {
      // Bytes are gathered so that Texto gets whole UTF-8 characters to convert; an unknown tag
      // also lands here and prints as text.
      pendente += texto[pos++];
    }
  }
  flush();
  return out.Extrair();
}

int TDarumaFramework::Enviar(const std::string& bytes) {
  if (porta_.empty()) {
    ultimoErro_ = "Porta de comunicação não registrada";
    return kErroGenerico;
  }
  try {
    TPrinterPort port;
    port.Open(porta_);
    port.Write(bytes);
    port.Close();
  } catch (const EPosPrinterException& e) {
    ultimoErro_ = e.what();
    return kErroGenerico;
  }
  ultimoErro_.clear();
  return kPronta;
}

int TDarumaFramework::iImprimirTexto_DUAL_DarumaFramework(const std::string& texto, int tamanho) {
  // The cut is made before translation, so the bytes of the tags count towards `tamanho`.
  const std::string parte = tamanho > 0 ? texto.substr(0, static_cast<std::size_t>(tamanho)) : texto;
  return Enviar(Traduzir(parte));
}

int TDarumaFramework::iAcionarGaveta_DUAL_DarumaFramework() { return Enviar(std::string(kPulsoGaveta)); }

}  // namespace devices
