/*
 * Converts UTF-8 text into the single-byte code pages of receipt printers. CodificarTexto reads
 * one code point at a time through LerCodePoint, copies ASCII as it is, looks the rest up in the
 * page's table and falls back to a similar plain character. The tables are built once, on first
 * use, and shared by later calls. kPaginas ties each page to its name, its iconv name and its
 * ESC/POS number.
 */
#include "platform/devices/CodePage.h"

#include <array>
#include <cctype>
#include <iconv.h>
#include <stdexcept>
#include <unordered_map>

namespace devices {
namespace {

struct TPaginaInfo {
  TPosPaginaCodigo pagina;
  const char* nome;
  const char* iconvNome;
  std::uint8_t escPos;
};

constexpr std::array<TPaginaInfo, 5> kPaginas{{
    {TPosPaginaCodigo::pc437, "CP437", "IBM437", 0},
    {TPosPaginaCodigo::pc850, "CP850", "IBM850", 2},
    {TPosPaginaCodigo::pc858, "CP858", "IBM858", 19},
    {TPosPaginaCodigo::pc860, "CP860", "IBM860", 3},
    {TPosPaginaCodigo::pc1252, "CP1252", "CP1252", 16},
}};

const TPaginaInfo& Info(TPosPaginaCodigo pagina) {
  for (const auto& info : kPaginas)
    if (info.pagina == pagina) return info;
  throw std::invalid_argument("Página de código desconhecida");
}

// Code point → byte for the upper half of a page, read once from the system's
// converter so that no hand-typed table can drift from the standard.
using TTabela = std::unordered_map<char32_t, unsigned char>;

// Decodes each byte from 0x80 to 0xFF on its own and stores the result the other way round, from
// code point to byte.
TTabela MontarTabela(const TPaginaInfo& info) {
  iconv_t cd = ::iconv_open("UTF-32LE", info.iconvNome);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("Conversor de página de código indisponível: ") + info.nome);
  TTabela tabela;
  for (int b = 0x80; b <= 0xFF; ++b) {
    char entrada = static_cast<char>(b);
    unsigned char saida[8] = {};
    char* in = &entrada;
    char* out = reinterpret_cast<char*>(saida);
    std::size_t inLeft = 1, outLeft = sizeof saida;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A byte the page leaves undefined fails to convert and gets no entry.
    if (::iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) continue;
    // Exactly four bytes written means one UTF-32 code point; anything else is skipped.
    if (outLeft != sizeof saida - 4) continue;
    char32_t cp = saida[0] | (saida[1] << 8) | (saida[2] << 16) | (static_cast<char32_t>(saida[3]) << 24);
    tabela.emplace(cp, static_cast<unsigned char>(b));
  }
  ::iconv_close(cd);
  return tabela;
}

const TTabela& Tabela(TPosPaginaCodigo pagina) {
  // The language guarantees that only one thread fills this static. If building throws, it stays
  // unset and the next call tries again.
  static const std::array<TTabela, kPaginas.size()> tabelas = [] {
    std::array<TTabela, kPaginas.size()> t;
    for (std::size_t i = 0; i < kPaginas.size(); ++i) t[i] = MontarTabela(kPaginas[i]);
    return t;
  }();
  for (std::size_t i = 0; i < kPaginas.size(); ++i)
    if (kPaginas[i].pagina == pagina) return tabelas[i];
  throw std::invalid_argument("Página de código desconhecida");
}

// Plain letters of U+00C0..U+00FF, for pages that lack the accented form.
constexpr std::string_view kLetrasSemAcento =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPs"
    "aaaaaaaceeeeiiiidnooooo/ouuuuypy";

// For example, ã (U+00E3) is entry 35 of the string, a plain a. What has no similar character
// prints as a question mark.
char Substituto(char32_t cp) {
  if (cp >= 0xC0 && cp <= 0xFF) return kLetrasSemAcento[cp - 0xC0];
  switch (cp) {
    case 0xAA: return 'a';
    case 0xBA: return 'o';
    case 0x2018: case 0x2019: return '\'';
    case 0x201C: case 0x201D: return '"';
    case 0x2013: case 0x2014: return '-';
    case 0xA0: return ' ';
    default: return '?';
  }
}

}  // namespace

std::uint8_t EscPosNumeroPagina(TPosPaginaCodigo pagina) { return Info(pagina).escPos; }

std::string NomePaginaCodigo(TPosPaginaCodigo pagina) { return Info(pagina).nome; }

// Blanks and case do not matter and the prefix is optional: "cp 850", "PC850" and "850" all find
// CP850.
TPosPaginaCodigo PaginaCodigoDeTexto(std::string_view texto) {
  std::string limpo;
  for (char c : texto)
    if (c != ' ') limpo += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (limpo.rfind("CP", 0) == 0 || limpo.rfind("PC", 0) == 0) limpo.erase(0, 2);
  for (const auto& info : kPaginas)
    if (limpo == std::string_view(info.nome).substr(2)) return info.pagina;
  throw std::invalid_argument("Página de código inválida: \"" + std::string(texto) +
                              "\" (use CP437, CP850, CP858, CP860 ou CP1252)");
}

// pos must be inside the text, and it moves forward on every path, so a caller's loop ends.
// Example: the bytes C3 A3 give 3 from the first and 0x23 from the second, and 3 * 64 + 0x23 is
// U+00E3.
char32_t LerCodePoint(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  const int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
  if (extra > 0 && pos + extra < s.size()) {
    char32_t cp = b0 & (0x3F >> extra);
    bool valido = true;
    for (int i = 1; valido && i <= extra; ++i) {
      if ((byte(pos + i) & 0xC0) != 0x80) valido = false;
      else cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // The smallest value each length may carry: C1 81 would decode to 0x41, which fits in one
    // byte, so it is refused. Surrogates and values above 0x10FFFF are refused as well.
    static constexpr char32_t kMinimo[] = {0, 0x80, 0x800, 0x10000};
    if (valido && cp >= kMinimo[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
      pos += extra + 1;
      return cp;
    }
  }
  // A byte that starts no valid sequence is returned as its own code point, so a lone E3 from
  // Latin-1 text still reads as ã.
  ++pos;
  return b0;
}

std::string CodificarTexto(std::string_view utf8, TPosPaginaCodigo pagina) {
  const TTabela& tabela = Tabela(pagina);
  std::string saida;
  // Each code point takes at least one input byte and gives exactly one output byte, so this size
  // is enough.
  saida.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t cp = LerCodePoint(utf8, pos);
    if (cp < 0x80) {
      saida += static_cast<char>(cp);
    } else if (auto it = tabela.find(cp); it != tabela.end()) {
      saida += static_cast<char>(it->second);
    } else {
      saida += Substituto(cp);
    }
  }
  return saida;
}

}  // namespace devices
