/*
 * Checks that text, start tags and group ends are already in the form C14N would write, for the
 * stretch that TTrechoCanonico follows. A failed check makes the stretch start again further on.
 */
#include "nfe/model/TrechoCanonico.h"

#include "platform/rtl/ByteWords.h"

namespace nfe {

namespace canonico {

bool Texto(std::string_view texto) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const auto* const fim = p + texto.size();
  while (p < fim) {
    const unsigned char c = *p;
    if (c >= 0x80) {
      const std::size_t n = CaractereUtf8(p, static_cast<std::size_t>(fim - p));
      if (n == 0) return false;
      p += n;
      continue;
    }
    // A raw ">" is legal XML but C14N writes it as "&gt;", so it is refused too.
    if ((c < 0x20 && c != '\t' && c != '\n') || c == '<' || c == '>') return false;
    if (c == '&') {
      const std::string_view resto(reinterpret_cast<const char*>(p), static_cast<std::size_t>(fim - p));
      // C14N writes a quote in text as it is, so "&quot;" yields 0 and is refused.
      const std::size_t n = resto.starts_with("&amp;") ? 5 : resto.starts_with("&lt;") || resto.starts_with("&gt;") ? 4 : 0;
      if (n == 0) return false;
      p += n;
      continue;
    }
    ++p;
  }
  return true;
}

std::size_t NomeAntesDoAtributo(std::string_view tag) {
  const auto nome = [&](std::size_t de) {
    std::size_t n = de;
    if (n < tag.size() && Letra(static_cast<unsigned char>(tag[n])))
      for (++n; n < tag.size() && DoNome(static_cast<unsigned char>(tag[n]));) ++n;
    return n - de;
  };
  const std::size_t n = nome(0);
  if (n == 0 || n + 1 >= tag.size() || tag[n] != ' ') return 0;
  const std::size_t atributo = nome(n + 1);
  // For `infNFe Id="x"` n is 6 and atributo 2, so valor is 11, the index of "x".
  const std::size_t valor = n + 1 + atributo + 2;  // past `="`
  // The size test comes before the indexing and also makes the closing quote a different one from
  // the opening quote.
  if (atributo == 0 || tag.substr(n + 1, atributo) == "xmlns" || valor > tag.size() - 1 ||
      tag[valor - 2] != '=' || tag[valor - 1] != '"')
    return 0;
  for (const char c : tag.substr(valor, tag.size() - 1 - valor)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E || b == '<' || b == '&' || b == '"') return 0;
  }
  return n;
}

}  // namespace canonico

void TTrechoCanonico::FecharGrupo(std::size_t pos, std::string_view nome, const char* texto) {
  // The end tag of the last open group has its name.
  if (abertos_ > 0) {
    // Only position and length are stored, so `texto` must be the current start of the document.
    const TAberto& aberto = abertosEm_[abertos_ - 1];
    if (aberto.tamanho != nome.size() || !rtl::EqualBytes(texto + aberto.pos, nome.data(), nome.size()))
      return NaoCanonico(pos);
    --abertos_;
    return;
  }
  if (nome.empty()) return NaoCanonico(pos);
  Entrar(pos);
  if (estado_ != kAberto) return;
  // The end of the element the stretch is the content of.
  estado_ = kFechado;
  // "</", the name and ">": at 100, "infNFe" ends at 109.
  fim_ = pos + 2 + nome.size() + 1;
}

}  // namespace nfe
