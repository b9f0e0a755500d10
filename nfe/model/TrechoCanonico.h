#pragma once
// What the writer vouches for in the document it has just written: the first
// stretch, after the last bytes it cannot vouch for, that holds the content
// of one element and its end tag, every byte of it as C14N 1.0 writes it
// (groups closed in order, at most one attribute per start tag, no
// empty-element tag, text escaped as C14N escapes it). A signer digests
// such a stretch as it stands instead of reading it back. Tag names are the
// layout's own, given by the writer's code (a prefix is not canonical), and
// taken as they stand; what comes from the note (text and attribute values)
// is looked at.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace nfe {

// [inicio, fim) of the document: an element's content, then "</name>".
struct TTrecho {
  std::size_t inicio = 0, fim = 0;
};

namespace canonico {

// Names are ASCII: 1 where one may start, 2 where it goes on.
inline constexpr std::array<unsigned char, 256> kNome = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    t[c] = letra ? 3 : ((c >= '0' && c <= '9') || c == '.' || c == '-') ? 2 : 0;
  }
  return t;
}();
constexpr bool Letra(unsigned char c) { return (kNome[c] & 1) != 0; }
constexpr bool DoNome(unsigned char c) { return (kNome[c] & 2) != 0; }

// The length of the well-formed UTF-8 character at p that XML allows, or 0.
inline std::size_t CaractereUtf8(const unsigned char* p, std::size_t resta) {
  const unsigned char b = p[0];
  std::size_t n = 0;
  unsigned char min2 = 0x80, max2 = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) min2 = 0xA0;
    if (b == 0xED) max2 = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) min2 = 0x90;
    if (b == 0xF4) max2 = 0x8F;
  } else {
    return 0;
  }
  if (resta < n || p[1] < min2 || p[1] > max2) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  if (b == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) return 0;  // U+FFFE, U+FFFF
  return n;
}

// An element's text, already escaped, that C14N writes as it stands: UTF-8
// that XML allows, no carriage return or other control but tab and line
// feed, no raw "<" or ">", and no reference but &amp; &lt; &gt;.
bool Texto(std::string_view texto);

// The length of the name of a start tag that C14N keeps as it stands, an
// ASCII name and one ` name="value"` whose value is printable ASCII without
// "<", "&" or a quote; 0 for any other.
std::size_t NomeAntesDoAtributo(std::string_view tag);

}  // namespace canonico

// Follows the writer's run, told of each thing written at the position it
// starts at, before it is written.
class TTrechoCanonico {
public:
  // A run starts: what it writes is followed.
  void Comecar() {
    estado_ = kProcurando;
    minimo_ = 0;
    abertos_ = 0;
  }
  // Written outside what is followed: nothing is vouched for.
  void Invalidar() { estado_ = kNenhum; }

  // Bytes from `pos` that are not canonical: the stretch starts again after them.
  void NaoCanonico(std::size_t pos) {
    if (estado_ == kProcurando || estado_ == kAberto) {
      estado_ = kProcurando;
      minimo_ = pos + 1;
      abertos_ = 0;
    }
  }
  // A field's element, `canonico` when its start tag is the field's name
  // alone, without prefix or indentation, and not an empty-element tag.
  [[gnu::always_inline]] void Elemento(std::size_t pos, bool canonico) {
    if (!canonico) return NaoCanonico(pos);
    if (estado_ == kProcurando) Entrar(pos);
  }
  // A group's start tag, or its end tag when `tag` begins with "/", in the
  // document `texto` (where the start tags of the open groups are read);
  // `canonico` false when it is indented or prefixed.
  [[gnu::always_inline]] void Grupo(std::size_t pos, std::string_view tag, bool canonico, const char* texto) {
    if (estado_ != kProcurando && estado_ != kAberto) return;
    if (!canonico) return NaoCanonico(pos);
    if (!tag.empty() && tag.front() == '/')
      FecharGrupo(pos, tag.substr(1), texto);
    else
      AbrirGrupo(pos, tag);
  }

  std::optional<TTrecho> Trecho() const {
    if (estado_ != kFechado) return std::nullopt;
    return TTrecho{inicio_, fim_};
  }

private:
  enum TEstado : std::uint8_t { kNenhum, kProcurando, kAberto, kFechado };
  void Entrar(std::size_t pos) {
    if (estado_ == kProcurando) {
      if (pos < minimo_) return;
      estado_ = kAberto;
      inicio_ = pos;
    }
  }
  // A tag with an attribute ends in its quote.
  [[gnu::always_inline]] void AbrirGrupo(std::size_t pos, std::string_view tag) {
    const std::size_t nome = tag.empty() || tag.back() != '"' ? tag.size() : canonico::NomeAntesDoAtributo(tag);
    if (nome == 0) return NaoCanonico(pos);
    Entrar(pos);
    if (estado_ != kAberto) return;
    if (abertos_ == kMaxAbertos) return NaoCanonico(pos);
    abertosEm_[abertos_++] = {pos + 1, nome};
  }
  void FecharGrupo(std::size_t pos, std::string_view nome, const char* texto);
  TEstado estado_ = kNenhum;
  std::size_t minimo_ = 0, inicio_ = 0, fim_ = 0;
  // The groups opened in the stretch and not closed yet: where each one's
  // name stands in the document, and its length.
  struct TAberto {
    std::size_t pos, tamanho;
  };
  static constexpr std::size_t kMaxAbertos = 32;
  std::array<TAberto, kMaxAbertos> abertosEm_{};
  std::size_t abertos_ = 0;
};

}  // namespace nfe
