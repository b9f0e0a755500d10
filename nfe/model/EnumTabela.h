#pragma once
// Code tables of the fiscal vocabulary. Each enumeration is written once as a
// table of {member, code, print text, direction}; both converters of the pair
// are derived from that table.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nfe {

enum class TUsoCodigo : std::uint8_t {
  Ambos,    // written and read
  Escrita,  // written only (the member shares its code with another)
  Leitura   // further code that reads as the member
};

inline constexpr TUsoCodigo kEscrita = TUsoCodigo::Escrita;
inline constexpr TUsoCodigo kLeitura = TUsoCodigo::Leitura;

template <class E>
struct TEntradaEnum {
  E valor;
  std::string_view codigo;
  std::string_view descricao = {};
  TUsoCodigo uso = TUsoCodigo::Ambos;
};

// A value outside the members, standing for a field that is not informed.
template <class E>
inline constexpr E ValorNaoInformado = static_cast<E>(255);

// The table of an enumeration; specialised beside each enumeration.
template <class E>
std::span<const TEntradaEnum<E>> TabelaDoEnumerado();

// The code of the last written entry for the value, as the table holds it;
// empty when none.
template <class E>
std::string_view CodigoDoEnumerado(E valor, std::span<const TEntradaEnum<E>> tabela) {
  for (auto e = tabela.rbegin(); e != tabela.rend(); ++e)
    if (e->uso != TUsoCodigo::Leitura && e->valor == valor) return e->codigo;
  return {};
}

// The same as a text of its own.
template <class E>
std::string TextoDoEnumerado(E valor, std::span<const TEntradaEnum<E>> tabela) {
  return std::string(CodigoDoEnumerado(valor, tabela));
}

// The value of the last read entry whose code matches without regard to case;
// with no match ok is false and the value is that of the first read entry.
template <class E>
E EnumeradoDoTexto(bool& ok, std::string_view codigo, std::span<const TEntradaEnum<E>> tabela) {
  const auto igual = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
      if (x != y) return false;
    }
    return true;
  };
  ok = false;
  const TEntradaEnum<E>* primeiro = nullptr;
  E r{};
  for (const auto& e : tabela) {
    if (e.uso == TUsoCodigo::Escrita) continue;
    if (!primeiro) primeiro = &e;
    if (igual(e.codigo, codigo)) {
      r = e.valor;
      ok = true;
    }
  }
  if (!ok && primeiro) r = primeiro->valor;
  return r;
}

// The same from an enumeration's own table, whose codes last as long as the
// program, by an index made from it once when the members fit in a byte (a
// member's position in the table, 255 for none).
template <class E>
std::string_view CodigoDoEnumerado(E valor) {
  if constexpr (sizeof(E) == 1) {
    struct TIndice {
      std::span<const TEntradaEnum<E>> tabela;
      std::array<std::uint8_t, 256> posicao;
    };
    static const TIndice kIndice = [] {
      TIndice indice{TabelaDoEnumerado<E>(), {}};
      indice.posicao.fill(255);
      for (std::size_t k = 0; k < indice.tabela.size() && k < 255; ++k)
        if (indice.tabela[k].uso != TUsoCodigo::Leitura)
          indice.posicao[static_cast<std::uint8_t>(indice.tabela[k].valor)] = static_cast<std::uint8_t>(k);
      return indice;
    }();
    if (kIndice.tabela.size() < 255) {
      const std::uint8_t k = kIndice.posicao[static_cast<std::uint8_t>(valor)];
      return k == 255 ? std::string_view() : kIndice.tabela[k].codigo;
    }
  }
  return CodigoDoEnumerado(valor, TabelaDoEnumerado<E>());
}

// The same as a text of its own.
template <class E>
std::string TextoDoEnumerado(E valor) {
  return std::string(CodigoDoEnumerado(valor));
}

// The print text of the value; empty when none.
template <class E>
std::string DescricaoDoEnumerado(E valor, std::span<const TEntradaEnum<E>> tabela) {
  for (const auto& e : tabela)
    if (e.valor == valor && !e.descricao.empty()) return std::string(e.descricao);
  return {};
}

}  // namespace nfe

// Declares the table of Enum and its named converters BaseToStr / StrToBase.
#define NFE_TABELA(Enum) \
  template <>            \
  std::span<const ::nfe::TEntradaEnum<Enum>> TabelaDoEnumerado<Enum>();

#define NFE_CONVERSOR_ESCRITA(Base, Enum)                                        \
  inline std::string Base##ToStr(Enum valor) {                                   \
    return TextoDoEnumerado(valor);                                              \
  }

#define NFE_CONVERSOR_LEITURA(Base, Enum)                                        \
  inline Enum StrTo##Base(bool& ok, std::string_view codigo) {                   \
    return EnumeradoDoTexto(ok, codigo, TabelaDoEnumerado<Enum>());              \
  }

#define NFE_CONVERSORES(Base, Enum)   \
  NFE_TABELA(Enum)                    \
  NFE_CONVERSOR_ESCRITA(Base, Enum)   \
  NFE_CONVERSOR_LEITURA(Base, Enum)

#define NFE_DESCRICAO(Base, Enum)                                                \
  inline std::string Base##ToDescricao(Enum valor) {                             \
    return DescricaoDoEnumerado(valor, TabelaDoEnumerado<Enum>());               \
  }

// Defines the table of Enum from a constexpr array in a source file.
#define NFE_DEFINIR_TABELA(Enum, ...)                                            \
  template <>                                                                    \
  std::span<const ::nfe::TEntradaEnum<Enum>> TabelaDoEnumerado<Enum>() {         \
    using enum Enum;                                                             \
    static constexpr ::nfe::TEntradaEnum<Enum> kTabela[] = {__VA_ARGS__};         \
    return kTabela;                                                              \
  }
