#include "nfe/services/CanonicoDoTexto.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/rtl/ByteWords.h"

namespace nfe {

namespace {

using Atributos = std::vector<std::pair<std::string_view, std::string_view>>;

using canonico::CaractereUtf8;
using canonico::DoNome;
using canonico::Letra;

// Bytes of text that are not copied as they stand: markup, references, what
// C14N writes as a reference, what XML forbids, and the start of a multi-byte
// character (checked on its own).
constexpr std::array<bool, 256> kTextoEspecial = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = (c < 0x20 && c != '\t' && c != '\n') || c >= 0x80;
  t['<'] = t['&'] = t['>'] = true;
  return t;
}();

// The first byte of text from p that is not copied as it stands, or fim.
// Text between tags is often empty; a longer one is looked at eight bytes
// at a time. `vigiado` tells that the text ends in a byte that stops the
// scan, which then needs no look at the end on every byte.
template <bool vigiado = false>
[[gnu::always_inline]] inline const char* FimDoTextoSimples(const char* p, const char* fim) {
  static_assert(('<' | 2) == '>' && ('>' | 2) == '>');
  if (vigiado && p >= fim) return p;
  while ((vigiado || p < fim) && !kTextoEspecial[static_cast<unsigned char>(*p)]) {
    ++p;
    if (fim - p < 8) continue;
    const std::uint64_t w = rtl::LoadWord(p);
    // Controls (of which tab and line feed pass, one by one), bytes of
    // multi-byte characters, "&", and "<" or ">", which differ in one bit.
    // A borrow only runs from a byte that is marked, so the first mark is
    // exact, and only that one is looked at.
    constexpr std::uint64_t E = rtl::kEachByte, H = rtl::kHighBits;
    const auto zeros = [](std::uint64_t x) { return (x - E) & ~x & H; };
    const std::uint64_t marcas =
        ((w - 0x20 * E) & ~w & H) | (w & H) | zeros(w ^ ('&' * E)) | zeros((w | 2 * E) ^ ('>' * E));
    p += marcas == 0 ? 8 : rtl::FirstMarked(marcas);
  }
  return p;
}

// The end of the name at p (ASCII, no prefix), or p when none starts there;
// `vigiado` as above.
template <bool vigiado = false>
[[gnu::always_inline]] inline const char* FimDoNome(const char* p, const char* fim) {
  if (p >= fim || !Letra(static_cast<unsigned char>(*p))) return p;
  ++p;
  while ((vigiado || p < fim) && DoNome(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The closing quote of an attribute value that C14N writes as it stands
// (printable ASCII without "<" or "&"), or null.
const char* FimDoValor(const char* p, const char* fim) {
  for (; p < fim; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') return p;
    if (c < 0x20 || c > 0x7E || c == '<' || c == '&') return nullptr;
  }
  return nullptr;
}

// ` name="value"` at p: the attribute and the byte after it, or null.
const char* LerAtributo(const char* p, const char* fim, Atributos& atributos) {
  const char* nome = p + 1;
  const char* fimNome = FimDoNome(nome, fim);
  if (fimNome == nome || fim - fimNome < 2 || fimNome[0] != '=' || fimNome[1] != '"') return nullptr;
  const char* fimValor = FimDoValor(fimNome + 2, fim);
  if (fimValor == nullptr) return nullptr;
  const std::string_view n(nome, static_cast<std::size_t>(fimNome - nome));
  if (n == "xmlns") return nullptr;
  atributos.emplace_back(n, std::string_view(fimNome + 2, static_cast<std::size_t>(fimValor - fimNome - 2)));
  return fimValor + 1;
}

// A reference in text: its length, and the character C14N writes in its
// place (empty when it writes the reference as it stands); 0 when refused.
std::size_t Referencia(std::string_view resto, std::string_view& troca) {
  struct Ref {
    std::string_view texto, troca;
  };
  static constexpr std::array<Ref, 9> kReferencias{{{"&amp;", ""},
                                                    {"&lt;", ""},
                                                    {"&gt;", ""},
                                                    {"&quot;", "\""},
                                                    {"&#34;", "\""},
                                                    {"&#x22;", "\""},
                                                    {"&apos;", "'"},
                                                    {"&#39;", "'"},
                                                    {"&#x27;", "'"}}};
  for (const Ref& r : kReferencias)
    if (resto.starts_with(r.texto)) {
      troca = r.troca;
      return r.texto.size();
    }
  return 0;
}

bool IgualSemCaixa(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// An absolute URI (C14N refuses relative namespace names) of the plain URI
// characters.
bool NamespaceAbsoluto(std::string_view ns) {
  static constexpr std::string_view kOutros = "-._~:/?#[]@!$'()*+,;=%";
  std::size_t esquema = 0;
  while (esquema < ns.size() && (Letra(static_cast<unsigned char>(ns[esquema])) ||
                                 (esquema > 0 && (DoNome(static_cast<unsigned char>(ns[esquema])) ||
                                                  ns[esquema] == '+'))))
    ++esquema;
  if (esquema == 0 || esquema >= ns.size() || ns[esquema] != ':' || ns[0] == '_') return false;
  return std::all_of(ns.begin(), ns.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x80 && DoNome(b)) || kOutros.find(c) != std::string_view::npos;
  });
}

// What comes before the document element leaves its canonical form alone:
// an optional XML 1.0 declaration in UTF-8, then only plain tags and text (no
// DTD, comment, processing instruction, reference, prefixed namespace, xml:
// attribute to inherit, or an earlier element of the document element's name).
bool PrefixoSimples(std::string_view prefixo, std::string_view docElement) {
  if (prefixo.starts_with("\xEF\xBB\xBF")) prefixo.remove_prefix(3);
  if (prefixo.starts_with("<?xml")) {
    const std::size_t fim = prefixo.find("?>");
    if (fim == std::string_view::npos) return false;
    const std::string_view declaracao = prefixo.substr(0, fim);
    if (declaracao.find("version=\"1.0\"") == std::string_view::npos &&
        declaracao.find("version='1.0'") == std::string_view::npos)
      return false;
    const std::size_t enc = declaracao.find("encoding=");
    if (enc != std::string_view::npos) {
      const std::string_view valor = declaracao.substr(enc + 9);
      if (valor.size() < 7 || (valor[0] != '"' && valor[0] != '\'') || valor[6] != valor[0] ||
          !IgualSemCaixa(valor.substr(1, 5), "utf-8"))
        return false;
    }
    prefixo.remove_prefix(fim + 2);
  }
  if (prefixo.find("<!") != std::string_view::npos || prefixo.find("<?") != std::string_view::npos ||
      prefixo.find('&') != std::string_view::npos ||
      prefixo.find("xml:") != std::string_view::npos || prefixo.find("xmlns:") != std::string_view::npos)
    return false;
  for (std::size_t p = prefixo.find('<'); p != std::string_view::npos; p = prefixo.find('<', p + 1)) {
    const std::string_view resto = prefixo.substr(p + 1);
    if (resto.starts_with(docElement) &&
        (resto.size() == docElement.size() || !DoNome(static_cast<unsigned char>(resto[docElement.size()]))))
      return false;
  }
  return true;
}

// The content of the element from `p` (just past its start tag) to its end
// tag, in pieces of its canonical form; the byte past the end tag, or null.
// `vigiado`: the text ends in ">", which stops the scans of text and names.
template <bool vigiado>
const char* LerCorpo(const char* p, const char* fim, std::string_view infElement,
                     std::vector<std::string_view>& corpo) {
  std::vector<std::string_view> abertos;
  const char* desde = p;
  const auto cortar = [&](const char* ate) {
    if (ate > desde) corpo.emplace_back(desde, static_cast<std::size_t>(ate - desde));
  };
  Atributos atributos;
  abertos.reserve(16);
  while (true) {
    p = FimDoTextoSimples<vigiado>(p, fim);
    if (p >= fim) return nullptr;
    const auto c = static_cast<unsigned char>(*p);
    if (c == '&') {
      std::string_view troca;
      const std::size_t n = Referencia(std::string_view(p, static_cast<std::size_t>(fim - p)), troca);
      if (n == 0) return nullptr;
      if (!troca.empty()) {
        cortar(p);
        corpo.push_back(troca);
        desde = p + n;
      }
      p += n;
    } else if (c >= 0x80) {
      const std::size_t n = CaractereUtf8(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(fim - p));
      if (n == 0) return nullptr;
      p += n;
    } else if (c != '<') {
      return nullptr;  // ">", a carriage return or a control character
    } else if (p + 1 < fim && p[1] == '/') {
      // The end tag of the open element, whose name is known to be one.
      const std::string_view aberto = abertos.empty() ? infElement : abertos.back();
      const char* nome = p + 2;
      if (static_cast<std::size_t>(fim - nome) <= aberto.size() || nome[aberto.size()] != '>' ||
          !rtl::EqualBytes(nome, aberto.data(), aberto.size()))
        return nullptr;
      p = nome + aberto.size() + 1;
      if (abertos.empty()) {
        cortar(p);
        return p;
      }
      abertos.pop_back();
    } else {
      const char* nome = p + 1;
      const char* fimNome = FimDoNome<vigiado>(nome, fim);
      if (fimNome == nome || fimNome >= fim) return nullptr;
      p = fimNome;
      if (*p == ' ') {
        atributos.clear();
        p = LerAtributo(p, fim, atributos);
        if (p == nullptr) return nullptr;
      }
      if (p >= fim || *p != '>') return nullptr;
      ++p;
      // Most elements hold plain text alone: their end tag right after it
      // closes them without their name going onto the open list.
      const std::size_t n = static_cast<std::size_t>(fimNome - nome);
      p = FimDoTextoSimples<vigiado>(p, fim);
      if (static_cast<std::size_t>(fim - p) > n + 2 && p[0] == '<' && p[1] == '/' && p[n + 2] == '>' &&
          rtl::EqualBytes(p + 2, nome, n)) {
        p += n + 3;
        continue;
      }
      abertos.emplace_back(nome, n);
    }
  }
}

}  // namespace

std::string TElementoCanonico::Texto() const {
  std::string texto;
  EscreverEm([&](std::string_view parte) { texto += parte; });
  return texto;
}

std::optional<TElementoCanonico> ElementoCanonicoDoTexto(std::string_view xml, std::string_view docElement,
                                                         std::string_view infElement, std::string_view idAttr,
                                                         std::optional<TTrecho> escrito) {
  // The signed element's end tag is matched to its name, which must be one.
  const char* const fimInf = infElement.data() + infElement.size();
  if (infElement.empty() || FimDoNome(infElement.data(), fimInf) != fimInf) return std::nullopt;
  const std::string abreDoc = "<" + std::string(docElement) + " xmlns=\"";
  const std::size_t doc = xml.find(abreDoc);
  if (doc == std::string_view::npos || !PrefixoSimples(xml.substr(0, doc), docElement)) return std::nullopt;
  const char* const fim = xml.data() + xml.size();
  const char* p = xml.data() + doc + abreDoc.size();
  const char* fimNs = FimDoValor(p, fim);
  if (fimNs == nullptr || fim - fimNs < 2 || fimNs[1] != '>') return std::nullopt;
  const std::string_view ns(p, static_cast<std::size_t>(fimNs - p));
  if (!NamespaceAbsoluto(ns)) return std::nullopt;
  p = fimNs + 2;

  // The signed element's start tag: its attributes in canonical order.
  if (static_cast<std::size_t>(fim - p) < infElement.size() + 2 || *p != '<' ||
      std::string_view(p + 1, infElement.size()) != infElement)
    return std::nullopt;
  p += 1 + infElement.size();
  Atributos atributos;
  while (p < fim && *p == ' ')
    if ((p = LerAtributo(p, fim, atributos)) == nullptr) return std::nullopt;
  if (p >= fim || *p != '>') return std::nullopt;
  ++p;
  std::sort(atributos.begin(), atributos.end());
  if (std::adjacent_find(atributos.begin(), atributos.end(),
                         [](const auto& a, const auto& b) { return a.first == b.first; }) != atributos.end())
    return std::nullopt;

  TElementoCanonico e;
  e.abertura.reserve(64 + ns.size());
  e.abertura += '<';
  e.abertura += infElement;
  e.abertura += " xmlns=\"";
  e.abertura += ns;
  e.abertura += '"';
  for (const auto& [nome, valor] : atributos) {
    e.abertura += ' ';
    e.abertura += nome;
    e.abertura += "=\"";
    e.abertura += valor;
    e.abertura += '"';
    if (nome == idAttr) e.id = valor;
  }
  e.abertura += '>';
  if (e.id.empty()) return std::nullopt;

  // The content its writer vouches for is taken as it stands.
  const std::size_t inicio = static_cast<std::size_t>(p - xml.data());
  if (escrito && escrito->inicio == inicio && escrito->fim <= xml.size() &&
      escrito->fim >= inicio + infElement.size() + 3) {
    const std::string_view fecho = xml.substr(escrito->fim - infElement.size() - 3, infElement.size() + 3);
    if (fecho.starts_with("</") && fecho.substr(2, infElement.size()) == infElement && fecho.back() == '>') {
      e.corpo.push_back(xml.substr(inicio, escrito->fim - inicio));
      e.fim = escrito->fim;
      return e;
    }
  }
  e.corpo.reserve(8);
  const char* depois = fim[-1] == '>' ? LerCorpo<true>(p, fim, infElement, e.corpo)
                                      : LerCorpo<false>(p, fim, infElement, e.corpo);
  if (depois == nullptr) return std::nullopt;
  e.fim = static_cast<std::size_t>(depois - xml.data());
  return e;
}

}  // namespace nfe
