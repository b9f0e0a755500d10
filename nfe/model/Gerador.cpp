#include "nfe/model/Gerador.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <limits>

#include "nfe/model/CodePage.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/RotinasXml.h"
#include "nfe/model/ValidadoresDFe.h"
#include "platform/rtl/ByteWords.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

constexpr std::string_view kNenhumValor = "Nenhum valor informado";
constexpr std::string_view kMenorQueMinimo = "Tamanho menor que o mínimo permitido";
constexpr std::string_view kMaiorQueMaximo = "Tamanho maior que o máximo permitido";
constexpr std::string_view kConteudoInvalido = "Conteúdo inválido";

// The items of a "|a|b|" list; empty items are never matched.
std::vector<std::string> ItensDaLista(std::string_view lista) {
  std::vector<std::string> itens;
  std::size_t inicio = 0;
  while (inicio < lista.size()) {
    std::size_t fim = lista.find('|', inicio);
    if (fim == std::string_view::npos) fim = lista.size();
    if (fim > inicio) itens.emplace_back(lista.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  return itens;
}

std::string ComoTexto(const rtl::Variant& v) {
  if (const auto* s = v.Get<std::string>()) return *s;
  try {
    return v.AsString();
  } catch (const std::exception&) {
    return {};
  }
}

void PreencherZeros(std::string& texto, int min) {
  if (min > 0 && static_cast<int>(texto.size()) < min)
    texto.insert(0, static_cast<std::size_t>(min) - texto.size(), '0');
}

// Integer value of a field; false when the value is not an integer in range.
// An empty text or a null counts as 0.
bool ComoInteiro(const rtl::Variant& v, bool sessentaEQuatro, std::int64_t& n) {
  const std::int64_t minimo = sessentaEQuatro ? std::numeric_limits<std::int64_t>::min()
                                              : std::numeric_limits<std::int32_t>::min();
  const std::int64_t maximo = sessentaEQuatro ? std::numeric_limits<std::int64_t>::max()
                                              : std::numeric_limits<std::int32_t>::max();
  n = 0;
  if (v.IsNull()) return true;
  if (const auto* i = v.Get<std::int64_t>()) {
    n = *i;
  } else if (const auto* d = v.Get<double>()) {
    if (!std::isfinite(*d) || std::trunc(*d) != *d || std::fabs(*d) > 9.2e18) return false;
    n = static_cast<std::int64_t>(*d);
  } else if (const auto* c = v.Get<rtl::Currency>()) {
    if (c->Scaled() % rtl::Currency::Scale != 0) return false;
    n = c->Scaled() / rtl::Currency::Scale;
  } else if (const auto* s = v.Get<std::string>()) {
    const std::string t = rtl::Trim(*s);
    if (t.empty()) return true;
    const char* inicio = t.data();
    if (*inicio == '+') ++inicio;
    const auto [fim, erro] = std::from_chars(inicio, t.data() + t.size(), n);
    if (erro != std::errc() || fim != t.data() + t.size()) return false;
  } else {
    return false;
  }
  return n >= minimo && n <= maximo;
}

// Real value of a field; false when the value is not a number.
bool ComoReal(const rtl::Variant& v, double& x) {
  x = 0;
  if (v.IsNull()) return true;
  if (const auto* d = v.Get<double>()) {
    x = *d;
    return std::isfinite(x);
  }
  if (const auto* i = v.Get<std::int64_t>()) {
    x = static_cast<double>(*i);
    return true;
  }
  if (const auto* c = v.Get<rtl::Currency>()) {
    x = c->ToDouble();
    return true;
  }
  if (const auto* dt = v.Get<rtl::TDateTime>()) {
    x = dt->Value();
    return true;
  }
  if (const auto* s = v.Get<std::string>()) {
    const std::string t = rtl::Trim(*s);
    if (t.empty()) return true;
    return rtl::TryStrToFloat(t, x) && std::isfinite(x);
  }
  return false;
}

void SemSinalNoZero(std::string& texto) {
  if (!texto.empty() && texto[0] == '-' && texto.find_first_not_of("-0.,") == std::string::npos)
    texto.erase(0, 1);
}

void AcrescentarInteiro(std::string& destino, std::uint64_t n) {
  char digitos[24];
  const auto fim = std::to_chars(digitos, digitos + sizeof digitos, n).ptr;
  destino.append(digitos, fim);
}

// The digits of 0..99 in pairs.
constexpr std::array<char, 200> kParesDeDigitos = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The two digits of `par` (below 100) written backwards so that they end at `fim`.
[[gnu::always_inline]] inline char* DoisDigitos(char* fim, std::uint64_t par) {
  std::memcpy(fim - 2, kParesDeDigitos.data() + 2 * par, 2);
  return fim - 2;
}

// The digits of `absoluto`, which has `casasEscala` decimals, with `casas`
// decimals (zeros added on the right), written backwards so that they end at
// `fim`, without a sign; returns where they start.
[[gnu::always_inline]] inline char* EscreverEscalado(char* fim, std::uint64_t absoluto, int casasEscala, int casas, char separador) {
  char* p = fim;
  for (int i = casasEscala; i < casas; ++i) *--p = '0';
  int casasPorEscrever = casasEscala;
  for (; casasPorEscrever >= 2; casasPorEscrever -= 2) {
    const std::uint64_t resto = absoluto % 100;
    absoluto /= 100;
    p = DoisDigitos(p, resto);
  }
  if (casasPorEscrever == 1) {
    *--p = static_cast<char>('0' + absoluto % 10);
    absoluto /= 10;
  }
  if (casas > 0) *--p = separador;
  while (absoluto >= 100) {
    const std::uint64_t resto = absoluto % 100;
    absoluto /= 100;
    p = DoisDigitos(p, resto);
  }
  if (absoluto >= 10)
    p = DoisDigitos(p, absoluto);
  else
    *--p = static_cast<char>('0' + absoluto);
  return p;
}

// Money with `casas` decimals, halves away from zero, taken from the scaled
// integer so that no binary rounding creeps in: its digits and the size of
// its text, which takes 32 bytes at most.
struct TMoedaEscrita {
  std::uint64_t absoluto = 0;  // the digits, casasEscala of them decimals
  int casas = 0, casasEscala = 0;
  bool negativo = false;  // a value that rounds to zero keeps no sign
  std::size_t tamanho = 0;
};

[[gnu::always_inline]] inline TMoedaEscrita PrepararMoeda(rtl::Currency valor, int casas, char separador) {
  const std::int64_t escalado = valor.Scaled();
  TMoedaEscrita m;
  m.casas = casas;
  m.absoluto = escalado < 0 ? 0 - static_cast<std::uint64_t>(escalado) : static_cast<std::uint64_t>(escalado);
  m.casasEscala = 4;
  std::uint64_t inteiro = 0;
  // One rounding step, by a constant divisor for the usual places.
  switch (casas) {
    case 3: m.absoluto = (m.absoluto + 5) / 10; inteiro = m.absoluto / 1000; break;
    case 2: m.absoluto = (m.absoluto + 50) / 100; inteiro = m.absoluto / 100; break;
    case 1: m.absoluto = (m.absoluto + 500) / 1000; inteiro = m.absoluto / 10; break;
    case 0: m.absoluto = (m.absoluto + 5000) / 10000; inteiro = m.absoluto; break;
    default: inteiro = m.absoluto / 10000;
  }
  if (casas < 4) m.casasEscala = casas;
  // A separator other than a point, a comma or a zero counts as a digit
  // that is not zero.
  const bool zero = m.absoluto == 0 && (casas == 0 || separador == '.' || separador == ',' || separador == '0');
  m.negativo = escalado < 0 && !zero;
  std::size_t digitos = 1;
  for (; inteiro >= 100; inteiro /= 100) digitos += 2;
  if (inteiro >= 10) ++digitos;
  m.tamanho = (m.negativo ? 1 : 0) + digitos + (casas > 0 ? 1 + static_cast<std::size_t>(casas) : 0);
  return m;
}

// The money written backwards so that it ends at `fim`; returns where it starts.
[[gnu::always_inline]] inline char* EscreverMoeda(char* fim, const TMoedaEscrita& m, char separador) {
  char* p = EscreverEscalado(fim, m.absoluto, m.casasEscala, m.casas, separador);
  if (m.negativo) *--p = '-';
  return p;
}

// A real that is exactly some r / 10^casas (12.5, 18, 0.25 ...) written from
// r, as rtl::AppendFixed writes it; null for any other value, and for 0,
// whose text that routine makes apart.
char* EscreverRealExato(char* fim, double x, int casas, char separador) {
  static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (x == 0 || !std::isfinite(x) || casas < 0 || casas > 15) return nullptr;
  const double potencia = kPotencias[casas];
  const double r = std::nearbyint(x * potencia);
  if (!(std::fabs(r) < 1e15 && r / potencia == x)) return nullptr;
  const auto inteiro = static_cast<std::int64_t>(r);
  char* p = EscreverEscalado(fim, static_cast<std::uint64_t>(inteiro < 0 ? -inteiro : inteiro), casas, casas, separador);
  if (inteiro < 0) *--p = '-';
  return p;
}

// Fixed decimals without groups; halves away from zero.
void FormatarDecimal(std::string& texto, const rtl::Currency* moeda, double x, int casas, char separador) {
  if (moeda) {
    char buffer[32];
    char* fim = buffer + sizeof buffer;
    char* inicio = EscreverMoeda(fim, PrepararMoeda(*moeda, casas, separador), separador);
    texto.assign(inicio, fim);
    return;
  }
  // Written from the decimal form: the double's binary expansion would show
  // noise past the 15th digit (1234567.8899999999 for 1234567.89).
  texto = rtl::FormatFixed(x, casas, separador);
  SemSinalNoZero(texto);
}

bool ComoDataHora(const rtl::Variant& v, rtl::TDateTime& dt) {
  dt = rtl::TDateTime();
  if (v.IsNull()) return true;
  if (const auto* d = v.Get<rtl::TDateTime>()) {
    dt = *d;
    return true;
  }
  if (const auto* x = v.Get<double>()) {
    dt = rtl::TDateTime(*x);
    return std::isfinite(*x);
  }
  if (const auto* i = v.Get<std::int64_t>()) {
    dt = rtl::TDateTime(static_cast<double>(*i));
    return true;
  }
  if (const auto* s = v.Get<std::string>()) {
    const std::string t = rtl::Trim(*s);
    if (t.empty()) return true;
    return rtl::TryStrToDateTime(t, dt) || rtl::TDateTime::TryParseIso(t, dt);
  }
  return false;
}

void Digitos(std::string& d, int n, int largura) {
  char buf[16];
  const auto fim = std::to_chars(buf, buf + sizeof buf, n).ptr;
  const int tamanho = static_cast<int>(fim - buf);
  if (tamanho < largura) d.append(static_cast<std::size_t>(largura - tamanho), '0');
  d.append(buf, fim);
}

bool DataZero(rtl::TDateTime dt) { return std::trunc(dt.Value()) == 0; }

bool TipoData(TdfTipoCampo tipo) {
  switch (tipo) {
    case TdfTipoCampo::tcDat:
    case TdfTipoCampo::tcDatHor:
    case TdfTipoCampo::tcHor:
    case TdfTipoCampo::tcDatCFe:
    case TdfTipoCampo::tcHorCFe:
    case TdfTipoCampo::tcDatVcto:
    case TdfTipoCampo::tcDatHorCFe:
    case TdfTipoCampo::tcDatBol: return true;
    default: return false;
  }
}

// The date and time fields' text; true when the field counts as empty.
bool FormatarData(TdfTipoCampo tipo, rtl::TDateTime dt, std::string& r) {
  const rtl::DateParts d = dt.DecodeDate();
  const rtl::TimeParts h = dt.DecodeTime();
  r.clear();
  const auto data = [&](bool separada) {
    Digitos(r, d.year, 4);
    if (separada) r += '-';
    Digitos(r, d.month, 2);
    if (separada) r += '-';
    Digitos(r, d.day, 2);
  };
  const auto hora = [&](bool separada) {
    Digitos(r, h.hour, 2);
    if (separada) r += ':';
    Digitos(r, h.minute, 2);
    if (separada) r += ':';
    Digitos(r, h.second, 2);
  };
  switch (tipo) {
    case TdfTipoCampo::tcDat: data(true); break;
    case TdfTipoCampo::tcDatCFe: data(false); break;
    case TdfTipoCampo::tcDatVcto:
    case TdfTipoCampo::tcDatBol:
      Digitos(r, d.day, 2);
      r += '/';
      Digitos(r, d.month, 2);
      r += '/';
      Digitos(r, d.year, 4);
      break;
    case TdfTipoCampo::tcDatHor: data(true); r += 'T'; hora(true); break;
    case TdfTipoCampo::tcDatHorCFe: data(false); hora(false); break;
    case TdfTipoCampo::tcHor: hora(true); break;
    default: hora(false); break;  // tcHorCFe
  }
  const bool soHora = tipo == TdfTipoCampo::tcHor || tipo == TdfTipoCampo::tcHorCFe;
  return soHora ? (h.hour == 0 && h.minute == 0 && h.second == 0) : DataZero(dt);
}

std::size_t Comprimento(std::string_view texto) { return rtl::Utf8Length(texto); }

// Latin-1 letters C0..FF with their accent-free replacements.
constexpr std::string_view kSemAcento = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
static_assert(kSemAcento.size() == 64);

}  // namespace

std::string TGerador::PrepararTextoXML(std::string_view entrada) const {
  // 1 and 2: accents out (or the text confined to the code page), characters
  // that XML forbids dropped, then escaped.
  std::string texto;
  texto.reserve(entrada.size() + 16);
  for (std::size_t pos = 0; pos < entrada.size();) {
    const char32_t cp = LerCodePoint(entrada, pos);
    const unsigned char byte = CodePointParaCp1252(cp);
    char32_t saida = Cp1252ParaCodePoint(byte);
    if (Opcoes.RetirarAcentos) {
      unsigned char c = byte >= 0xC0 ? static_cast<unsigned char>(kSemAcento[byte - 0xC0]) : byte;
      if ((c < 0x20 || c > 0x7E) && c != 8 && c != 10 && c != 13) c = ' ';
      saida = c;
    }
    if (ProibidoEmXml(saida)) continue;  // nothing above the C0 controls comes back from the code page
    switch (saida) {
      case '&': texto += "&amp;"; break;
      case '<': texto += "&lt;"; break;
      case '>': texto += "&gt;"; break;
      case '"': texto += "&quot;"; break;
      case '\'': texto += "&#39;"; break;
      default: AcrescentarUtf8(texto, saida);
    }
  }
  // 3: runs of spaces.
  if (Opcoes.RetirarEspacos && texto.find("  ") != std::string::npos) {
    std::string unico;
    unico.reserve(texto.size());
    for (char c : texto)
      if (!(c == ' ' && !unico.empty() && unico.back() == ' ')) unico += c;
    texto.swap(unico);
  }
  // 4: line breaks.
  if (texto.find_first_of("\r\n") != std::string::npos && !rtl::Trim(texto).empty()) {
    texto = rtl::ReplaceAll(std::move(texto), "\r\n", "\n");
    texto = rtl::ReplaceAll(std::move(texto), "\r", "\n");
    if (Opcoes.QuebraLinha != "\n") texto = rtl::ReplaceAll(std::move(texto), "\n", Opcoes.QuebraLinha);
  }
  return rtl::Trim(texto);
}

template <bool plano>
[[gnu::always_inline]] inline std::size_t TGerador::Recuo() const {
  if constexpr (plano) return 0;
  return Opcoes.IdentarXML && Opcoes.NivelIdentacao > 0
             ? static_cast<std::size_t>(Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao)
             : 0;
}

// In a run the document grows into room set aside at the end of
// ArquivoFormatoXML, this much at a time, which the run cuts back when it
// ends; otherwise it grows by what is written. A run keeps at least
// kFolgaDaCopia bytes past the end, which fixed-size copies may fill
// before the next growth writes over them.
constexpr std::size_t kFolgaDoLote = 16384;
constexpr std::size_t kFolgaDaCopia = 16;

template <bool plano>
[[gnu::always_inline]] inline char* TGerador::Crescer(std::size_t n) {
  std::string& xml = ArquivoFormatoXML;
  if (plano || emLote_) {
    if (fimNoLote_ + n + kFolgaDaCopia > xml.size()) xml.resize(fimNoLote_ + n + kFolgaDoLote);
    char* p = xml.data() + fimNoLote_;
    fimNoLote_ += n;
    return p;
  }
  trecho_.Invalidar();
  const std::size_t antes = xml.size();
  xml.resize(antes + n);
  return xml.data() + antes;
}

namespace {

// Where "<" + nome + depois first stands in the open-group chain.
std::size_t AcharAbertura(std::string_view nivel, std::string_view nome, char depois) {
  char padrao[128];
  if (nome.size() + 2 > sizeof padrao) return nivel.find("<" + std::string(nome) + depois);
  padrao[0] = '<';
  std::memcpy(padrao + 1, nome.data(), nome.size());
  padrao[nome.size() + 1] = depois;
  return nivel.find(std::string_view(padrao, nome.size() + 2));
}

// What each byte asks of the text preparation: 0 nothing, 4..6 the length
// of its escape, kEspaco a look at the byte before it, kComplexo the whole
// preparation (outside printable ASCII).
constexpr unsigned char kEspaco = 0xFE;
constexpr unsigned char kComplexo = 0xFF;
constexpr std::array<unsigned char, 256> kClasseDoByte = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = (c < 0x20 || c > 0x7E) ? kComplexo : 0;
  t[' '] = kEspaco;
  t['&'] = 5;
  t['<'] = 4;
  t['>'] = 4;
  t['"'] = 6;
  t['\''] = 5;
  return t;
}();

// The size of the text once escaped, when the preparation would give it back
// as it stands but for its escapes (printable ASCII, no blank at either end,
// no run of spaces to collapse); npos otherwise.
[[gnu::always_inline]] inline std::size_t TamanhoEscapado(std::string_view t, bool retirarEspacos) {
  if (t.empty()) return 0;
  if (t.front() == ' ' || t.back() == ' ') return std::string_view::npos;
  std::size_t tamanho = t.size();
  for (std::size_t i = 0; i < t.size(); ++i) {
    const unsigned char classe = kClasseDoByte[static_cast<unsigned char>(t[i])];
    if (classe == 0) continue;
    if (classe == kEspaco) {  // never the first byte
      if (retirarEspacos && t[i - 1] == ' ') return std::string_view::npos;
      continue;
    }
    if (classe == kComplexo) return std::string_view::npos;
    tamanho += classe - 1u;
  }
  return tamanho;
}

char* CopiarEscapado(char* p, std::string_view t) {
  for (char c : t) {
    switch (c) {
      case '&': std::memcpy(p, "&amp;", 5); p += 5; break;
      case '<': std::memcpy(p, "&lt;", 4); p += 4; break;
      case '>': std::memcpy(p, "&gt;", 4); p += 4; break;
      case '"': std::memcpy(p, "&quot;", 6); p += 6; break;
      case '\'': std::memcpy(p, "&#39;", 5); p += 5; break;
      default: *p++ = c;
    }
  }
  return p;
}

// Tags and values are a few bytes long: up to 16 they go as two fixed-size
// copies that may overlap, which the compiler turns into plain moves.
[[gnu::always_inline]] inline char* Copiar(char* p, std::string_view t) {
  const std::size_t n = t.size();
  const char* s = t.data();
  if (n > 16) {
    std::memcpy(p, s, n);
  } else if (n >= 8) {
    std::memcpy(p, s, 8);
    std::memcpy(p + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(p, s, 4);
    std::memcpy(p + n - 4, s + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(p, s, 2);
    std::memcpy(p + n - 2, s + n - 2, 2);
  } else if (n == 1) {
    *p = *s;
  }
  return p + n;
}

// A group of the note's items ("det..."), which closes with whatever is open in it.
[[gnu::always_inline]] inline bool ItemDaNota(std::string_view nome) {
  return nome.size() >= 3 && std::memcmp(nome.data(), "det", 3) == 0;
}

// "<" or ">" in the word: the two differ in one bit, so one test finds both.
[[gnu::always_inline]] inline std::uint64_t Sinais(std::uint64_t w) {
  static_assert(('<' | 2) == '>' && ('>' | 2) == '>');
  return rtl::BytesEqual(w | 2 * rtl::kEachByte, '>');
}

// No "<" or ">" in the text of a group, eight bytes at a time.
[[gnu::always_inline]] inline bool SemSinais(std::string_view t) {
  if (t.size() <= 16) {
    const rtl::ShortWords w = rtl::LoadShort(t.data(), t.size());
    return (Sinais(w.first) | Sinais(w.second)) == 0;
  }
  std::size_t i = 0;
  for (; i + 8 <= t.size(); i += 8)
    if (Sinais(rtl::LoadWord(t.data() + i)) != 0) return false;
  return Sinais(rtl::LoadWord(t.data() + t.size() - 8)) == 0;
}

template <class T> std::string TextoDe(const void* valor) { return ComoTexto(rtl::Variant(*static_cast<const T*>(valor))); }

template <> std::string TextoDe<std::string_view>(const void* valor) {
  return std::string(*static_cast<const std::string_view*>(valor));
}

std::string TextoDoVariant(const void* valor) { return ComoTexto(*static_cast<const rtl::Variant*>(valor)); }

}  // namespace

[[gnu::always_inline]] inline void TGerador::TTexto::Atribuir(std::string_view texto) {
  tamanho_ = 0;
  Copiar(Crescer(texto.size()), texto);
}

void TGerador::TTexto::Apagar(std::size_t inicio, std::size_t n) {
  std::memmove(bytes_.data() + inicio, bytes_.data() + inicio + n, tamanho_ - inicio - n);
  tamanho_ -= n;
}

// The lists are public fields that callers set at any time: they are taken
// apart again only when their text changes.
[[gnu::always_inline]] inline bool TGerador::TListaDeTags::Contem(const std::string& lista, std::string_view tag,
                                                                  bool lerDeNovo) {
  if (lerDeNovo) LerSeMudou(lista);
  if (tag.empty()) return false;
  const auto inicial = static_cast<unsigned char>(tag[0]);
  if (tag.size() >= 2 && (segundos[inicial] >> (static_cast<unsigned char>(tag[1]) % 64) & 1) == 0) return false;
  return ContemPelaInicial(tag);
}

bool TGerador::TListaDeTags::ContemPelaInicial(std::string_view tag) const {
  for (std::size_t k = primeiro[static_cast<unsigned char>(tag[0])]; k < itens.size() && itens[k][0] == tag[0]; ++k)
    if (tag.starts_with(itens[k])) return true;
  return false;
}

void TGerador::TListaDeTags::LerSeMudou(const std::string& lista) {
  if (lista.size() == fonte.size() && (lista.empty() || std::memcmp(lista.data(), fonte.data(), lista.size()) == 0))
    return;
  fonte = lista;
  itens = ItensDaLista(lista);
  std::stable_sort(itens.begin(), itens.end(),
                   [](const std::string& a, const std::string& b) { return a[0] < b[0]; });
  primeiro.fill(static_cast<std::uint16_t>(itens.size()));
  segundos.fill(0);
  for (std::size_t k = itens.size(); k-- > 0;) {
    const auto inicial = static_cast<unsigned char>(itens[k][0]);
    primeiro[inicial] = static_cast<std::uint16_t>(k);
    segundos[inicial] |= itens[k].size() == 1 ? ~std::uint64_t{0}
                                              : std::uint64_t{1} << (static_cast<unsigned char>(itens[k][1]) % 64);
  }
}

[[gnu::always_inline]] inline void TGerador::DefinirIDNivel(std::string_view ID) {
  if (emLote_ && ID.empty())  // as groups are closed
    idNivel_.Cortar(0);
  else if (emLote_)
    idNivel_.Atribuir(ID);
  else
    DefinirIDNivelForaDoLote(ID);
}

void TGerador::DefinirIDNivelForaDoLote(std::string_view ID) {
  // Layout identifiers are ASCII: upper-cased as they are copied.
  IDNivel.resize(ID.size());
  char* p = IDNivel.data();
  for (const char c : ID) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      IDNivel = rtl::UpperCase(ID);
      return;
    }
    *p++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

TGerador::TLote::TLote(TGerador& gerador) : gerador_(gerador) {
  TGerador& g = gerador_;
  if (g.emLote_) return;  // a run opened inside another is part of it
  dono_ = true;
  g.listaNivel_.LerSeMudou(g.IgnorarTagNivel);
  g.listaIdentacao_.LerSeMudou(g.IgnorarTagIdentacao);
  g.LerNivel(g.TagNivel);
  g.fimNoLote_ = g.ArquivoFormatoXML.size();
  g.ArquivoFormatoXML.resize(g.fimNoLote_ + kFolgaDaCopia);
  g.emLote_ = true;
  g.plano_ = g.Prefixo.empty() && !g.Opcoes.IdentarXML;
  g.trecho_.Comecar();
  g.DefinirIDNivel(g.IDNivel);
}

TGerador::TLote::TLote(TGerador& gerador, TNovoDocumento) : TLote(gerador) {
  gerador_.fimNoLote_ = 0;
}

TGerador::TLote::~TLote() {
  TGerador& g = gerador_;
  if (!dono_) return;
  g.emLote_ = false;
  g.plano_ = false;
  g.ArquivoFormatoXML.resize(g.fimNoLote_);
  g.TagNivel.assign(g.nivel_.Ver());
  g.DefinirIDNivelForaDoLote(g.idNivel_.Ver());
}

namespace {

// One of 64 bits told by a text's size and its end bytes: texts with
// different marks differ.
[[gnu::always_inline]] inline std::uint64_t MarcaDoNome(std::string_view nome) {
  if (nome.empty()) return 1;
  const std::size_t h = nome.size() * 7 + static_cast<unsigned char>(nome.front()) +
                        3u * static_cast<unsigned char>(nome.back());
  return std::uint64_t{1} << (h % 64);
}

}  // namespace

// The entry of the chain's text from `inicio`, "<" + name + ">".
[[gnu::always_inline]] inline void TGerador::AcrescentarEntrada(std::size_t inicio, std::size_t tamanho) {
  const std::uint64_t antes = entradasNivel_.empty() ? 0 : entradasNivel_.back().marcasAte;
  const std::string_view nome(nivel_.Ver().data() + inicio + 1, tamanho - 2);
  entradasNivel_.push_back(
      {static_cast<std::uint32_t>(inicio), static_cast<std::uint32_t>(tamanho), antes | MarcaDoNome(nome)});
}

void TGerador::RemarcarDesde(std::size_t entrada) {
  const char* nivel = nivel_.Ver().data();
  std::uint64_t marcas = entrada == 0 ? 0 : entradasNivel_[entrada - 1].marcasAte;
  for (std::size_t k = entrada; k < entradasNivel_.size(); ++k) {
    TEntradaNivel& e = entradasNivel_[k];
    marcas |= MarcaDoNome(std::string_view(nivel + e.inicio + 1, e.tamanho - 2));
    e.marcasAte = marcas;
  }
}

void TGerador::LerNivel(std::string_view texto) {
  nivel_.Atribuir(texto);
  ReconhecerNivel();
}

// Takes the chain apart into its "<...>" entries; an entry holding "<" or
// ">" of its own leaves the chain to the plain text searches.
void TGerador::ReconhecerNivel() {
  entradasNivel_.clear();
  nivelSimples_ = true;
  const std::string_view texto = nivel_.Ver();
  std::size_t i = 0;
  while (i < texto.size()) {
    if (texto[i] != '<') {
      nivelSimples_ = false;
      return;
    }
    std::size_t j = i + 1;
    while (j < texto.size() && texto[j] != '<' && texto[j] != '>') ++j;
    if (j == texto.size() || texto[j] != '>') {
      nivelSimples_ = false;
      return;
    }
    AcrescentarEntrada(i, j + 1 - i);
    i = j + 1;
  }
}

[[gnu::always_inline]] inline void TGerador::AbrirNoNivel(std::string_view tag) {
  if (!nivelSimples_) ReconhecerNivel();
  const std::size_t inicio = nivel_.Tamanho();
  char* p = nivel_.Crescer(tag.size() + 2);
  *p++ = '<';
  p = Copiar(p, tag);
  *p = '>';
  if (nivelSimples_ && SemSinais(tag))
    AcrescentarEntrada(inicio, tag.size() + 2);
  else
    nivelSimples_ = false;
}

// Closing takes out the first entry of the group: an item group ("det...")
// with everything after it, any other found by its name and then by its name
// and a blank, so that a group opened with attributes leaves nothing behind
// to grow run after run. The entries of the chain give the same places as
// searching its text.
[[gnu::always_inline]] inline void TGerador::FecharNoNivel(std::string_view nome, std::string_view tag) {
  if (!nivelSimples_) ReconhecerNivel();
  const std::string_view aberto(tag.data() + 1, tag.size() - 1);  // tag is "/" and the name
  if (!nivelSimples_) return FecharNoTexto(nome, aberto);
  const std::size_t entradas = entradasNivel_.size();
  const char* nivel = nivel_.Ver().data();
  std::size_t achada = entradas;
  if (ItemDaNota(nome)) {
    for (std::size_t k = 0; k < entradas && achada == entradas; ++k) {
      const TEntradaNivel e = entradasNivel_[k];
      if (e.tamanho >= 4 && std::memcmp(nivel + e.inicio, "<det", 4) == 0) achada = k;
    }
    if (achada < entradas) {
      nivel_.Cortar(entradasNivel_[achada].inicio);
      entradasNivel_.resize(achada);
    }
    return;
  }
  const std::size_t n = aberto.size();
  // Groups close in order: the last entry, when it is the name alone and
  // no entry before it can be, is the first of the name.
  if (entradas > 0) {
    const TEntradaNivel ultima = entradasNivel_.back();
    const std::uint64_t antes = entradas > 1 ? entradasNivel_[entradas - 2].marcasAte : 0;
    if (ultima.tamanho == n + 2 && (antes & MarcaDoNome(aberto)) == 0 &&
        rtl::EqualBytes(nivel + ultima.inicio + 1, aberto.data(), n)) {
      nivel_.Cortar(ultima.inicio);
      entradasNivel_.pop_back();
      return;
    }
  }
  // One pass: the first entry of the name alone, else the first of the
  // name and a blank.

  std::size_t comAtributos = entradas;
  for (std::size_t k = 0; k < entradas; ++k) {
    const TEntradaNivel e = entradasNivel_[k];
    const char* nomeDaEntrada = nivel + e.inicio + 1;
    if (e.tamanho == n + 2) {
      if (rtl::EqualBytes(nomeDaEntrada, aberto.data(), n)) {
        achada = k;
        break;
      }
    } else if (e.tamanho > n + 2 && comAtributos == entradas && nomeDaEntrada[n] == ' ' &&
               rtl::EqualBytes(nomeDaEntrada, aberto.data(), n)) {
      comAtributos = k;
    }
  }
  if (achada == entradas) achada = comAtributos;
  if (achada + 1 == entradas) {  // the last one, as groups close in order
    nivel_.Cortar(entradasNivel_[achada].inicio);
    entradasNivel_.pop_back();
  } else if (achada < entradas) {
    TirarDoNivel(achada);
  }
}

void TGerador::TirarDoNivel(std::size_t entrada) {
  const TEntradaNivel e = entradasNivel_[entrada];
  nivel_.Apagar(e.inicio, e.tamanho);
  entradasNivel_.erase(entradasNivel_.begin() + static_cast<std::ptrdiff_t>(entrada));
  for (std::size_t k = entrada; k < entradasNivel_.size(); ++k) entradasNivel_[k].inicio -= e.tamanho;
  RemarcarDesde(entrada);
}

// The same on a chain that is no list of entries, by searching its text.
void TGerador::FecharNoTexto(std::string_view nome, std::string_view aberto) {
  const std::string_view nivel = nivel_.Ver();
  if (ItemDaNota(nome)) {
    const auto pos = nivel.find("<det");
    if (pos != std::string_view::npos) nivel_.Cortar(pos);
    return;
  }
  std::size_t pos = AcharAbertura(nivel, aberto, '>');
  std::size_t fim = pos == std::string_view::npos ? pos : pos + aberto.size() + 2;
  if (pos == std::string_view::npos) {
    pos = AcharAbertura(nivel, aberto, ' ');
    fim = pos == std::string_view::npos ? pos : nivel.find('>', pos);
    if (fim != std::string_view::npos) ++fim;
  }
  if (pos != std::string_view::npos && fim != std::string_view::npos) nivel_.Apagar(pos, fim - pos);
}

// TAG begins with "/" when `fecha`.
template <bool fecha, bool plano>
[[gnu::always_inline]] inline void TGerador::Grupo(std::string_view TAG, std::string_view ID, bool Identar) {
  const std::string_view nome = fecha ? std::string_view(TAG.data() + 1, TAG.size() - 1) : TAG;
  std::string_view tag = TAG;
  if (!plano && !Prefixo.empty()) {
    tag_.clear();
    if (fecha) tag_ += '/';
    tag_ += Prefixo;
    tag_ += nome;
    tag = tag_;
  }
  DefinirIDNivel(ID);
  const bool noNivel = !listaNivel_.Contem(IgnorarTagNivel, tag, !plano && !emLote_);
  // The groups kept out of the indentation only change the indentation.
  const bool foraDoNivel = !plano && Opcoes.IdentarXML && listaIdentacao_.Contem(IgnorarTagIdentacao, tag, !emLote_);
  if (Identar && fecha) --Opcoes.NivelIdentacao;
  if (foraDoNivel) --Opcoes.NivelIdentacao;
  const std::size_t recuo = Recuo<plano>();
  const std::size_t fim = !plano && Opcoes.IdentarXML ? 2 : 0;
  trecho_.Grupo(fimNoLote_, tag, plano || (recuo + fim == 0 && Prefixo.empty()), ArquivoFormatoXML.data());
  char* p = Crescer<plano>(recuo + tag.size() + 2 + fim);
  if (recuo) std::memset(p, ' ', recuo);
  p += recuo;
  *p++ = '<';
  p = Copiar(p, tag);
  *p++ = '>';
  if (fim) {
    *p++ = '\r';
    *p = '\n';
  }
  if (noNivel) {
    // Outside a run, TagNivel is the chain, and a caller may have changed it.
    if (!plano && !emLote_ && TagNivel != nivel_.Ver()) LerNivel(TagNivel);
    if constexpr (fecha)
      FecharNoNivel(nome, tag);
    else
      AbrirNoNivel(tag);
    if (!plano && !emLote_) TagNivel.assign(nivel_.Ver());
  }
  if (foraDoNivel) ++Opcoes.NivelIdentacao;
  if (Identar && !fecha) ++Opcoes.NivelIdentacao;
}

void TGerador::AbrirGrupo(std::string_view TAG, std::string_view ID, bool Identar) {
  if (plano_)
    Grupo<false, true>(TAG, ID, Identar);
  else
    Grupo<false, false>(TAG, ID, Identar);
}

void TGerador::FecharGrupo(std::string_view TAG, std::string_view ID, bool Identar) {
  if (plano_)
    Grupo<true, true>(TAG, ID, Identar);
  else
    Grupo<true, false>(TAG, ID, Identar);
}

void TGerador::wCampo(TdfTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max,
                      int ocorrencias, const rtl::Variant& valor, std::string_view Descricao,
                      bool ParseTextoXML, std::string_view Atributo) {
  if (ocorrencias < 0) return;
  TCampo campo{Tipo, ID, Aparado(TAG), min, max, ocorrencias, Descricao, ParseTextoXML, Aparado(Atributo), nullptr};
  CampoVariant(campo, valor);
}

[[gnu::always_inline]] inline void TGerador::Prefixar(TCampo& campo) {
  if (!Prefixo.empty()) {
    tag_.assign(Prefixo);
    tag_ += campo.TAG;
    campo.TAG = tag_;
    campo.tagFixa = nullptr;
  }
}

void TGerador::CampoVariant(TCampo& campo, const rtl::Variant& valor) {
  Prefixar(campo);
  const TOrigem origem{TextoDoVariant, &valor};
  int min = campo.min;
  TValor v;
  std::string texto;
  const int casas = CasasDecimais(campo.Tipo);
  switch (campo.Tipo) {
    case TdfTipoCampo::tcStr:
    case TdfTipoCampo::tcEsp:
    case TdfTipoCampo::tcStrOrig:
    case TdfTipoCampo::tcNumStr:
      texto = ComoTexto(valor);
      return CampoTextoAparado(campo, texto);
    case TdfTipoCampo::tcInt:
    case TdfTipoCampo::tcInt64: {
      std::int64_t n = 0;
      v.invalido = !ComoInteiro(valor, campo.Tipo == TdfTipoCampo::tcInt64, n);
      if (v.invalido) n = 0;
      return EmitirInteiro(campo, n, v.invalido, origem);
    }
    case TdfTipoCampo::tcBoolStr: {
      bool b = false;
      try {
        b = valor.AsBoolean();
      } catch (const std::exception&) {
        v.invalido = true;
      }
      v.texto = b ? "true" : "false";
      break;
    }
    default:
      if (casas >= 0) {
        double x = 0;
        const bool invalido = !ComoReal(valor, x);
        return CampoDecimal(campo, casas, invalido, x, valor.Get<rtl::Currency>(), origem);
      } else {
        rtl::TDateTime dt;
        v.invalido = !ComoDataHora(valor, dt);
        v.vazio = FormatarData(campo.Tipo, dt, numero_);
        v.texto = numero_;
      }
      break;
  }
  Emitir(campo, min, campo.max, v, origem);
}

void TGerador::CampoTexto(TCampo& campo, std::string_view valor) {
  if (campo.Tipo == TdfTipoCampo::tcStr) {
    // The usual text goes straight in (a blank optional one never comes here).
    const std::string_view texto = Aparado(valor);
    if (!texto.empty() && (plano_ ? EscreverSemAlerta<true>(campo, texto) : EscreverSemAlerta<false>(campo, texto)))
      return;
  } else if (campo.Tipo != TdfTipoCampo::tcEsp && campo.Tipo != TdfTipoCampo::tcStrOrig &&
             campo.Tipo != TdfTipoCampo::tcNumStr) {
    return CampoVariant(campo, rtl::Variant(std::string(valor)));
  }
  Prefixar(campo);
  CampoTextoAparado(campo, valor);
}

// The usual text: printable ASCII within its sizes, to be prepared for XML,
// under a tag without prefix, written as Emitir would
// write it, which has nothing to report about it.
template <bool plano>
[[gnu::always_inline]] inline bool TGerador::EscreverSemAlerta(const TCampo& campo, std::string_view texto) {
  if (!campo.ParseTextoXML || Opcoes.SomenteValidar || (!plano && !Prefixo.empty()) || !campo.Atributo.empty())
    return false;
  const auto tamanho = static_cast<int>(texto.size());
  if (tamanho < campo.min || tamanho > campo.max) return false;
  const std::size_t escapado = TamanhoEscapado(texto, Opcoes.RetirarEspacos);
  if (escapado == std::string_view::npos) return false;
  EscreverElemento<plano>(campo, texto, escapado == texto.size() ? 0 : escapado, false);
  return true;
}

void TGerador::CampoTextoAparado(const TCampo& campo, std::string_view valor) {
  const TOrigem origem{TextoDe<std::string_view>, &valor};
  TValor v;
  v.texto = campo.Tipo == TdfTipoCampo::tcStrOrig ? valor : Aparado(valor);
  v.vazio = v.texto.empty();
  if (campo.Tipo == TdfTipoCampo::tcEsp && !rtl::IsAllDigits(v.texto))
    Alertar(campo, kConteudoInvalido);
  if (campo.Tipo == TdfTipoCampo::tcNumStr && campo.min > 0 && static_cast<int>(v.texto.size()) < campo.min) {
    numero_.assign(static_cast<std::size_t>(campo.min) - v.texto.size(), '0');
    numero_ += v.texto;
    v.texto = numero_;
  }
  Emitir(campo, campo.min, campo.max, v, origem);
}

void TGerador::CampoInteiro(TCampo& campo, std::int64_t valor) {
  const bool sessentaEQuatro = campo.Tipo == TdfTipoCampo::tcInt64;
  if (campo.Tipo != TdfTipoCampo::tcInt && !sessentaEQuatro) return CampoVariant(campo, rtl::Variant(valor));
  const bool invalido = !sessentaEQuatro && (valor < std::numeric_limits<std::int32_t>::min() ||
                                             valor > std::numeric_limits<std::int32_t>::max());
  Prefixar(campo);
  // The usual integer, its zeros up to the minimum before any sign, goes
  // straight in when it fits the maximum size.
  if (!invalido && !Opcoes.SomenteValidar && !(valor == 0 && campo.ocorrencias == 0)) {
    char digitos[24];
    char* fim = std::to_chars(digitos + 1, digitos + sizeof digitos,
                              valor < 0 ? 0 - static_cast<std::uint64_t>(valor) : static_cast<std::uint64_t>(valor)).ptr;
    char* inicio = digitos + 1;
    if (valor < 0) *--inicio = '-';
    const auto tamanho = static_cast<std::size_t>(fim - inicio);
    const std::size_t zeros = campo.min > 0 && static_cast<int>(tamanho) < campo.min ? campo.min - tamanho : 0;
    if (static_cast<int>(zeros + tamanho) <= campo.max) {
      if (plano_) return EscreverInteiroUsual<true>(campo, zeros, {inicio, tamanho});
      return EscreverInteiroUsual<false>(campo, zeros, {inicio, tamanho});
    }
  }
  EmitirInteiro(campo, invalido ? 0 : valor, invalido, {TextoDe<std::int64_t>, &valor});
}

template <bool plano>
[[gnu::always_inline]] inline void TGerador::EscreverInteiroUsual(const TCampo& campo, std::size_t zeros,
                                                                  std::string_view digitos) {
  char* p = AbrirElemento<plano>(campo, zeros + digitos.size());
  std::memset(p, '0', zeros);
  FecharElemento<plano>(campo, Copiar(p + zeros, digitos));
}

void TGerador::EmitirInteiro(const TCampo& campo, std::int64_t n, bool invalido, const TOrigem& origem) {
  char digitos[24];
  char* fim = std::to_chars(digitos + 1, digitos + sizeof digitos,
                            n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n)).ptr;
  char* inicio = digitos + 1;
  if (n < 0) *--inicio = '-';
  std::string_view texto(inicio, static_cast<std::size_t>(fim - inicio));
  if (campo.min > 0 && static_cast<int>(texto.size()) < campo.min) {  // zeros in front, before any sign
    numero_.assign(static_cast<std::size_t>(campo.min) - texto.size(), '0');
    numero_ += texto;
    texto = numero_;
  }
  Emitir(campo, campo.min, campo.max, {texto, n == 0 && campo.ocorrencias == 0, invalido, true}, origem);
}

// The options under which a decimal field whose digits fit its sizes is
// written as they stand, as Emitir would write it, with nothing to report.
[[gnu::always_inline]] inline bool TGerador::DecimalUsual() const {
  const char separador = Opcoes.DecimalChar;
  return !Opcoes.SuprimirDecimais && (separador == '.' || separador == ',') && !Opcoes.SomenteValidar;
}

void TGerador::CampoReal(TCampo& campo, double valor) {
  const int casas = CasasDecimais(campo.Tipo);
  if (casas < 0) return CampoVariant(campo, rtl::Variant(valor));
  Prefixar(campo);
  // The usual real, a whole number of its last place and not 0, goes
  // straight in when its digits fit the sizes (the separator counted).
  if (DecimalUsual()) {
    char buffer[40];
    char* fim = buffer + sizeof buffer;
    if (const char* inicio = EscreverRealExato(fim, valor, casas, Opcoes.DecimalChar)) {
      const auto tamanho = static_cast<std::size_t>(fim - inicio);
      if (static_cast<int>(tamanho) >= campo.min + 1 && static_cast<int>(tamanho) <= campo.max + 1)
        return plano_ ? EscreverRealUsual<true>(campo, {inicio, tamanho}) : EscreverRealUsual<false>(campo, {inicio, tamanho});
    }
  }
  CampoDecimal(campo, casas, !std::isfinite(valor), valor, nullptr, {TextoDe<double>, &valor});
}

template <bool plano>
[[gnu::always_inline]] inline void TGerador::EscreverRealUsual(const TCampo& campo, std::string_view digitos) {
  FecharElemento<plano>(campo, Copiar(AbrirElemento<plano>(campo, digitos.size()), digitos));
}

// False when the amount does not fit the field's sizes.
template <bool plano, class Casas>
[[gnu::always_inline]] inline bool TGerador::EscreverMoedaUsual(const TCampo& campo, rtl::Currency valor, Casas casas) {
  const char separador = Opcoes.DecimalChar;
  const TMoedaEscrita m = PrepararMoeda(valor, casas, separador);
  const auto tamanho = static_cast<int>(m.tamanho);
  if (tamanho < campo.min + 1 || tamanho > campo.max + 1) return false;
  char* fim = AbrirElemento<plano>(campo, m.tamanho) + m.tamanho;
  EscreverMoeda(fim, m, separador);
  FecharElemento<plano>(campo, fim);
  return true;
}

void TGerador::CampoMoeda(TCampo& campo, rtl::Currency valor) {
  const int casas = CasasDecimais(campo.Tipo);
  if (casas < 0) return CampoMoedaIncomum(campo, casas, valor);
  Prefixar(campo);
  // The usual amount: its digits within the sizes, written as Emitir would.
  if (DecimalUsual() && !(valor.Scaled() == 0 && campo.ocorrencias == 0)) {
    // Amounts and rates: places known when compiled make their digits' loops plain.
    const auto escrever = [&](auto casasDoCampo) __attribute__((always_inline)) {
      return plano_ ? EscreverMoedaUsual<true>(campo, valor, casasDoCampo)
                    : EscreverMoedaUsual<false>(campo, valor, casasDoCampo);
    };
    const bool escrito = casas == 2   ? escrever(std::integral_constant<int, 2>{})
                         : casas == 4 ? escrever(std::integral_constant<int, 4>{})
                                      : escrever(casas);
    if (escrito) return;
  }
  CampoMoedaIncomum(campo, casas, valor);
}

// Apart, so that the usual amount is written by a small function.
[[gnu::noinline]] void TGerador::CampoMoedaIncomum(TCampo& campo, int casas, rtl::Currency valor) {
  if (casas < 0) return CampoVariant(campo, rtl::Variant(valor));
  CampoDecimal(campo, casas, false, valor.ToDouble(), &valor, {TextoDe<rtl::Currency>, &valor});
}

void TGerador::CampoDataHora(TCampo& campo, rtl::TDateTime valor) {
  if (!TipoData(campo.Tipo)) return CampoVariant(campo, rtl::Variant(valor));
  Prefixar(campo);
  TValor v;
  v.vazio = FormatarData(campo.Tipo, valor, numero_);
  v.texto = numero_;
  v.simples = true;
  Emitir(campo, campo.min, campo.max, v, {TextoDe<rtl::TDateTime>, &valor});
}

[[gnu::always_inline]] inline void TGerador::CampoDecimal(const TCampo& campo, int casas, bool invalido, double x, const rtl::Currency* moeda,
                            const TOrigem& origem) {
  int min = campo.min, max = campo.max;
  if (!Opcoes.SuprimirDecimais) {  // the separator counts
    ++min;
    ++max;
  }
  const bool inteiro = Opcoes.SuprimirDecimais && std::trunc(x) == x && std::fabs(x) < 9e18;
  const bool simples = Opcoes.DecimalChar == '.' || Opcoes.DecimalChar == ',';
  const TValor v{{}, x == 0 && campo.ocorrencias == 0, invalido, simples};
  if (moeda && !invalido && !inteiro && min < 32) {
    // Money, the common case, is written straight from its scaled integer.
    char buffer[64];
    char* fim = buffer + sizeof buffer;
    char* inicio = EscreverMoeda(fim, PrepararMoeda(*moeda, casas, Opcoes.DecimalChar), Opcoes.DecimalChar);
    while (fim - inicio < min) *--inicio = '0';
    return Emitir(campo, min, max, {{inicio, static_cast<std::size_t>(fim - inicio)}, v.vazio, false, simples},
                  origem);
  }
  if (invalido) {
    numero_.clear();
    numero_ += '0';
    numero_ += Opcoes.DecimalChar;
    numero_ += "00";
  } else if (inteiro) {
    const auto n = static_cast<std::int64_t>(x);
    numero_.clear();
    if (n < 0) numero_ += '-';
    AcrescentarInteiro(numero_, n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
  } else {
    char buffer[40];
    char* fim = buffer + sizeof buffer;
    char* inicio = moeda ? nullptr : EscreverRealExato(fim, x, casas, Opcoes.DecimalChar);
    if (inicio)
      numero_.assign(inicio, fim);
    else
      FormatarDecimal(numero_, moeda, x, casas, Opcoes.DecimalChar);
  }
  PreencherZeros(numero_, min);
  Emitir(campo, min, max, {numero_, v.vazio, invalido, simples}, origem);
}

[[gnu::always_inline]] inline void TGerador::Emitir(const TCampo& campo, int min, int max, const TValor& v, const TOrigem& origem) {
  if (v.invalido) Alertar(campo, std::string(kConteudoInvalido) + " [" + origem.texto(origem.valor) + "]");

  // A text to be prepared is looked at once, here: printable ASCII that only
  // needs its escapes gives the size it takes escaped, and has as many
  // characters as bytes.
  const bool preparar = !v.simples && campo.ParseTextoXML;
  const std::size_t escapado = preparar ? TamanhoEscapado(v.texto, Opcoes.RetirarEspacos) : 0;
  const bool ascii = v.simples || (preparar && escapado != std::string_view::npos);

  // Characters are never more than bytes nor fewer than a quarter of them:
  // counting them only matters near the limits.
  auto tamanho = static_cast<int>(v.texto.size());
  if (!ascii && (tamanho > max || (min > 0 && tamanho < 4 * min))) tamanho = static_cast<int>(Comprimento(v.texto));
  std::string_view alerta;
  if (campo.ocorrencias == 1 && v.vazio && min > 0)
    alerta = kNenhumValor;
  else if (tamanho < min && !v.vazio)
    alerta = kMenorQueMinimo;
  if (tamanho > max) alerta = kMaiorQueMaximo;
  if (!alerta.empty()) {
    if (alerta != kNenhumValor && !v.vazio)
      Alertar(campo, std::string(alerta) + " [" + origem.texto(origem.valor) + "]");
    else
      Alertar(campo, alerta);
  }

  if (Opcoes.SomenteValidar) return;
  if (campo.ocorrencias == 1 && v.vazio)
    EscreverElemento(campo, {}, 0, Opcoes.TagVaziaNoFormatoResumido);
  else if (campo.ocorrencias != 1 && v.vazio)
    return;
  else if (!preparar) {
    if (!v.simples) trecho_.NaoCanonico(fimNoLote_);  // raw text
    EscreverElemento(campo, v.texto, 0, false);
  }
  else if (escapado != std::string_view::npos)  // equal sizes: nothing to escape
    EscreverElemento(campo, v.texto, escapado == v.texto.size() ? 0 : escapado, false);
  else {
    const std::string preparado = PrepararTextoXML(v.texto);
    if (!canonico::Texto(preparado)) trecho_.NaoCanonico(fimNoLote_);
    EscreverElemento(campo, preparado, 0, false);
  }
}

// With `escapado` above zero the text is escaped on the way and takes that
// many bytes.
template <bool plano>
[[gnu::always_inline]] inline void TGerador::EscreverElemento(const TCampo& campo, std::string_view texto, std::size_t escapado, bool resumido) {
  // C14N writes quotes as they stand.
  if (escapado && texto.find_first_of("\"'") != std::string_view::npos) trecho_.NaoCanonico(fimNoLote_);
  if (resumido) {
    char* p = AbrirElemento<plano>(campo, std::string_view::npos);
    *p++ = '/';
    *p++ = '>';
    return TerminarLinha<plano>(p);
  }
  char* p = AbrirElemento<plano>(campo, escapado ? escapado : texto.size());
  FecharElemento<plano>(campo, escapado ? CopiarEscapado(p, texto) : Copiar(p, texto));
}

// The field's tag, in a run without prefix or indentation by one copy of
// its 16 bytes when the caller named it by a constant.
template <bool plano>
[[gnu::always_inline]] inline char* TGerador::CopiarTag(char* p, const TCampo& campo) {
  static_assert(kTagFixa <= kFolgaDaCopia);
  if (plano && campo.tagFixa) {
    std::memcpy(p, campo.tagFixa, kTagFixa);
    return p + campo.TAG.size();
  }
  return Copiar(p, campo.TAG);
}

// One growth of the document for the whole element, `conteudo` bytes of
// content (npos: an empty-element tag), and its start tag but for the
// closing "/>" of an empty one: where its content goes.
template <bool plano>
[[gnu::always_inline]] inline char* TGerador::AbrirElemento(const TCampo& campo, std::size_t conteudo) {
  const bool resumido = conteudo == std::string_view::npos;
  const std::size_t abertura = 1 + campo.TAG.size() + (campo.Atributo.empty() ? 0 : 1 + campo.Atributo.size());
  const std::size_t recuo = Recuo<plano>();
  const std::size_t fim = !plano && Opcoes.IdentarXML ? 2 : 0;
  const std::size_t total = recuo + abertura + (resumido ? 2 : 1 + conteudo + 3 + campo.TAG.size()) + fim;
  trecho_.Elemento(fimNoLote_, !resumido && campo.Atributo.empty() && (plano || (recuo + fim == 0 && Prefixo.empty())));
  char* p = Crescer<plano>(total);
  if (recuo) std::memset(p, ' ', recuo);
  p += recuo;
  *p++ = '<';
  p = CopiarTag<plano>(p, campo);
  if (!campo.Atributo.empty()) {
    *p++ = ' ';
    p = Copiar(p, campo.Atributo);
  }
  if (!resumido) *p++ = '>';
  return p;
}

// The end tag after the content, which ends at p, and the line break.
template <bool plano>
[[gnu::always_inline]] inline void TGerador::FecharElemento(const TCampo& campo, char* p) {
  *p++ = '<';
  *p++ = '/';
  p = CopiarTag<plano>(p, campo);
  *p++ = '>';
  TerminarLinha<plano>(p);
}

template <bool plano>
[[gnu::always_inline]] inline void TGerador::TerminarLinha(char* p) {
  if (!plano && Opcoes.IdentarXML) {
    *p++ = '\r';
    *p = '\n';
  }
}

void TGerador::wTexto(std::string_view Texto) {
  trecho_.NaoCanonico(fimNoLote_);
  if (!Texto.empty()) std::memcpy(Crescer(Texto.size()), Texto.data(), Texto.size());
}

void TGerador::Alertar(const TCampo& campo, std::string_view alerta) {
  wAlerta(rtl::TrimView(campo.ID), campo.TAG, campo.Descricao, alerta);
}

void TGerador::wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF,
                             bool obrigatorio, bool PreencheZeros) {
  std::string numero = rtl::OnlyDigits(rtl::Trim(CNPJCPF));
  std::size_t n = numero.size();
  const int ocorrencias = obrigatorio ? 1 : 0;
  if (n == 0 || n > 11) {
    if (PreencheZeros && n != 14 && (obrigatorio || n > 0)) {
      numero = numero.size() < 14 ? std::string(14 - numero.size(), '0') + numero : numero.substr(0, 14);
      n = 14;
    }
    wCampo(TdfTipoCampo::tcStr, ID1, "CNPJ", 0, 14, ocorrencias, numero, "");
    if (n > 0 && !CNPJValido(numero)) wAlerta(ID1, "CNPJ", "CNPJ", kConteudoInvalido);
  } else {
    if (PreencheZeros && n != 11) {
      numero = std::string(11 - n, '0') + numero;
      n = 11;
    }
    wCampo(TdfTipoCampo::tcStr, ID2, "CPF", 0, 11, ocorrencias, numero, "");
    if (!CPFValido(numero)) wAlerta(ID2, "CPF", "CPF", kConteudoInvalido);
  }
  if (n != 0 && n != 11 && n != 14)
    wAlerta(std::string(ID1) + "-" + std::string(ID2), "CNPJ-CPF", "CNPJ/CPF", kConteudoInvalido);
}

void TGerador::wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio) {
  if (cPais == 1058) {
    const std::string numero = rtl::OnlyDigits(rtl::Trim(CNPJ));
    wCampo(TdfTipoCampo::tcEsp, ID, "CNPJ", 14, 14, obrigatorio ? 1 : 0, numero, "CNPJ(MF)");
    if (!CNPJValido(numero)) wAlerta(ID, "CNPJ", "CNPJ(MF)", kConteudoInvalido);
  } else {
    wCampo(TdfTipoCampo::tcStr, ID, "CNPJ", 0, 0, 1, "", "CNPJ(MF)");
  }
}

void TGerador::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                       std::string_view Alerta) {
  if (rtl::TrimView(Alerta).empty()) return;
  std::string linha = Opcoes.FormatoAlerta;
  linha = rtl::ReplaceAll(std::move(linha), "%TAGNIVEL%", NivelAtual());
  linha = rtl::ReplaceAll(std::move(linha), "%TAG%", TAG);
  linha = rtl::ReplaceAll(std::move(linha), "%ID%", ID);
  linha = rtl::ReplaceAll(std::move(linha), "%MSG%", Alerta);
  linha = rtl::ReplaceAll(std::move(linha), "%DESCRICAO%", rtl::Trim(Descricao));
  ListaDeAlertas.push_back(std::move(linha));
}

namespace {

// The declaration at the start of the text says UTF-8.
bool DeclaraUtf8(std::string_view texto) {
  const auto inicio = texto.find_first_not_of(" \t\r\n");
  if (inicio == std::string_view::npos || texto.substr(inicio, 5) != "<?xml") return false;
  const auto fim = texto.find("?>", inicio);
  const std::string declaracao = rtl::LowerCase(texto.substr(inicio, fim - inicio));
  return declaracao.find("encoding=\"utf-8\"") != std::string::npos ||
         declaracao.find("encoding='utf-8'") != std::string::npos;
}

}  // namespace

bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo, TdfFormatoGravacao) const {
  const std::string texto = DeclaraUtf8(ArquivoFormatoXML) ? ArquivoFormatoXML : Utf8ParaCp1252(ArquivoFormatoXML);
  try {
    rtl::ReplaceFile(CaminhoArquivo, texto + '\n');
  } catch (const std::runtime_error& e) {
    throw EFiscDFeException(e.what());
  }
  return true;
}

}  // namespace nfe
