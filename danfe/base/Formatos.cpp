/*
 * Turns raw values into the exact strings the printouts show, by two routes. Numbers, documents
 * and phones are reduced to digits and laid into a mask, with helpers that pad, cut and fill from
 * the left or from the right. Receipt texts are decoded from UTF-8 to code points, measured,
 * padded, wrapped or spread in that form, and encoded back at the end. No call leaves state behind
 * for the next; the one static is a constant table of state masks. Input that does not fit is cut,
 * padded or handed back unchanged, without any report to the caller.
 */
#include "danfe/base/Formatos.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace danfe {

namespace {

// Receipt widths count characters, not bytes: the texts carry accents.
std::u32string Decodificar(std::string_view s) {
  std::u32string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow, and each adds six bits: C3 A9 gives
    // 3, then 3 << 6 | 0x29 = 0xE9, the letter é. A sequence cut off by the end of the text yields
    // what was gathered so far, and a stray continuation byte passes as a character of its own, so
    // the loop always advances.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (; extra > 0 && i < s.size(); --extra, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    r.push_back(cp);
  }
  return r;
}

// The inverse of Decodificar for well-formed text: the size of the code point picks one to four
// bytes, so 0xE9 becomes C3 A9 again.
std::string Codificar(const std::u32string& s) {
  std::string r;
  r.reserve(s.size());
  for (char32_t c : s) {
    if (c < 0x80) {
      r.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      r.push_back(static_cast<char>(0xC0 | (c >> 6)));
      r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      r.push_back(static_cast<char>(0xE0 | (c >> 12)));
      r.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      r.push_back(static_cast<char>(0xF0 | (c >> 18)));
      r.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      r.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return r;
}

// Strips blanks only, not tabs or line feeds. For a text of blanks alone, a meets b and the result
// is empty.
std::u32string AparaBrancos(const std::u32string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == U' ') ++a;
  while (b > a && s[b - 1] == U' ') --b;
  return s.substr(a, b - a);
}

// Digits into a mask from the right; missing digits read as 0.
std::string AplicarMascaraDireita(const std::string& digitos, std::string_view mascara) {
  std::string r(mascara);
  // Digits are read from the last one while the mask is scanned backwards, so surplus digits on
  // the left are dropped. In ****-****, 2345678 gives 0234-5678.
  int d = static_cast<int>(digitos.size()) - 1;
  for (int i = static_cast<int>(r.size()) - 1; i >= 0; --i) {
    if (r[i] != '*') continue;
    r[i] = d >= 0 ? digitos[d--] : '0';
  }
  return r;
}

// Fills from the left, so callers pad or match the length first: digits beyond the mask are
// ignored, and missing ones would read as 0 at the end.
std::string AplicarMascara(const std::string& digitos, std::string_view mascara) {
  std::string r;
  std::size_t d = 0;
  for (char c : mascara) r.push_back(c == '*' ? (d < digitos.size() ? digitos[d++] : '0') : c);
  return r;
}

// Gives exactly n characters. Too long a text loses its right end: of 15 digits cut to 14, the
// first 14 are kept.
std::string PreencherEsquerda(std::string s, std::size_t n, char c) {
  if (s.size() > n) return s.substr(0, n);
  return std::string(n - s.size(), c) + s;
}

}  // namespace

std::string FormatarValorBR(double valor, std::string_view mascara) {
  if (mascara.empty()) mascara = ",0.00";
  // The pattern's parts: literal text before and after the digit positions.
  const std::size_t inicio = mascara.find_first_of("0#.,");
  if (inicio == std::string_view::npos) return (valor < 0 ? "-" : "") + std::string(mascara);
  std::size_t fim = mascara.find_last_of("0#.,") + 1;
  const std::string_view prefixo = mascara.substr(0, inicio), sufixo = mascara.substr(fim);
  const std::string_view digitos = mascara.substr(inicio, fim - inicio);
  const std::size_t ponto = digitos.find('.');
  const std::string_view inteira = digitos.substr(0, ponto);
  const std::string_view fracao = ponto == std::string_view::npos ? std::string_view{} : digitos.substr(ponto + 1);
  const bool agrupar = inteira.find(',') != std::string_view::npos;
  int minimoInteiro = 0;
  for (char c : inteira) minimoInteiro += c == '0';
  int casasFixas = 0, casas = 0;
  for (char c : fracao) {
    // A 0 makes every place up to it fixed, while a # only raises the maximum. The mask 0.00##
    // gives casasFixas 2 and casas 4, so 1.5 prints as 1,50 and 1.2345 as 1,2345.
    if (c == '0') casasFixas = ++casas;
    else if (c == '#') ++casas;
  }

  const bool negativo = valor < 0;
  const long double escala = std::pow(10.0L, casas);
  // A little nudge so that 2.675 (stored as 2.67499...) rounds as written.
  const long double escalado = std::floor(std::fabs(static_cast<long double>(valor)) * escala + 0.5L + 1e-9L);
  // Splits the rounded, scaled number back into whole and decimal parts; the 0.5 in the next line
  // absorbs rounding noise before the cast truncates. 2.675 with two places scales to 268, which
  // gives 2 and 68.
  const auto parteInteira = static_cast<std::uint64_t>(escalado / escala);
  auto parteFracao = static_cast<std::uint64_t>(escalado - static_cast<long double>(parteInteira) * escala + 0.5L);
  std::string frac;
  if (casas > 0) {
    // Restores the leading zeros lost in the conversion: 5 hundredths come out as 5 and must read
    // 05.
    frac = PreencherEsquerda(std::to_string(parteFracao), static_cast<std::size_t>(casas), '0');
    while (static_cast<int>(frac.size()) > casasFixas && frac.back() == '0') frac.pop_back();
  }
  // A whole part of zero starts out empty so that the mask decides: # leaves it out, and 0 puts a
  // digit back.
  std::string inteiro = parteInteira == 0 ? std::string() : std::to_string(parteInteira);
  if (static_cast<int>(inteiro.size()) < minimoInteiro)
    inteiro = std::string(minimoInteiro - inteiro.size(), '0') + inteiro;
  if (agrupar && inteiro.size() > 3) {
    std::string g;
    const std::size_t n = inteiro.size();
    for (std::size_t i = 0; i < n; ++i) {
      g.push_back(inteiro[i]);
      // A point follows a digit when the number of digits still to come is a multiple of three: in
      // 1234567 after the 1 (6 left) and after the 4 (3 left), giving 1.234.567.
      if ((n - i - 1) % 3 == 0 && i + 1 < n) g.push_back('.');
    }
    inteiro = g;
  }
  // The sign is decided after rounding, so -0.001 at two places prints 0,00 without a minus.
  const bool zero = parteInteira == 0 && parteFracao == 0;
  std::string r = (negativo && !zero) ? "-" : "";
  r += prefixo;
  r += inteiro;
  if (!frac.empty()) r += "," + frac;
  r += sufixo;
  return r;
}

std::string FormatarValorBR(rtl::Currency valor, std::string_view mascara) {
  return FormatarValorBR(valor.ToDouble(), mascara);
}

std::string MascaraDecimais(int casas) { return casas < 1 ? "0" : ",0." + std::string(casas, '0'); }

std::string SomenteDigitos(std::string_view texto) { return rtl::OnlyDigits(texto); }

std::string FormatarCNPJCPF(std::string_view texto) {
  const std::string d = SomenteDigitos(texto);
  if (d.empty()) return {};
  return d.size() == 14 ? FormatarCNPJ14(d) : FormatarCPF11(d);
}

// A short number gains zeros on the left: 123 prints as 00.000.000/0001-23. Empty input prints as
// all zeros here, and only FormatarCNPJCPF keeps it empty.
std::string FormatarCNPJ14(std::string_view texto) {
  return AplicarMascara(PreencherEsquerda(SomenteDigitos(texto), 14, '0'), "**.***.***/****-**");
}

std::string FormatarCPF11(std::string_view texto) {
  return AplicarMascara(PreencherEsquerda(SomenteDigitos(texto), 11, '0'), "***.***.***-**");
}

std::string FormatarCEPComHifen(int cep) {
  std::string d = std::to_string(cep < 0 ? -cep : cep);
  // An int has no leading zeros, so they are put back: 1310100 prints as 01310-100. Up to five
  // digits are taken as the first part alone and get 000 behind them: 1310 prints as 01310-000.
  if (d.size() < 5) d = std::string(5 - d.size(), '0') + d;
  d = d.size() == 5 ? d + "000" : PreencherEsquerda(d, 8, '0');
  return d.substr(0, 5) + "-" + d.substr(5, 3);
}

std::string FormatarFoneComMascara(std::string_view fone) {
  std::string d = SomenteDigitos(fone);
  // Noted before the zeros are stripped, because the ten-digit case below needs it to tell an 0800
  // number from an area code.
  const bool comecaComZero = !d.empty() && d[0] == '0';
  const std::size_t p = d.find_first_not_of('0');
  d = p == std::string::npos ? (d.empty() ? d : "0") : d.substr(p);
  if (d.empty() || d == "0") return {};
  // Above 12 digits the first two are set apart and the zeros after them dropped: 55011900000000
  // becomes 5511900000000, which the last mask prints as +55(11)90000-0000.
  if (d.size() > 12) {
    std::string resto = d.substr(2);
    const std::size_t q = resto.find_first_not_of('0');
    d = d.substr(0, 2) + (q == std::string::npos ? std::string() : resto.substr(q));
  }
  std::string_view mascara;
  switch (d.size()) {
    case 9: mascara = "*****-****"; break;
    case 10:
      // 08001234567 has lost its zero by now and reads 8001234567, with 00 after the 8. The first
      // mask has 11 places, so the missing one is filled with 0 again: 0800-123-4567.
      mascara = comecaComZero && d.substr(1, 2) == "00" ? "****-***-****" : "(**)****-****";
      break;
    case 11: mascara = "(**)*****-****"; break;
    case 12: mascara = "+**(**)****-****"; break;
    default: mascara = d.size() < 9 ? "****-****" : "+**(**)*****-****";
  }
  return AplicarMascaraDireita(d, mascara);
}

std::string FormatarIE(std::string_view ie, std::string_view uf) {
  // Masks by the number of digits of each state's registration.
  static const std::map<std::string, std::vector<std::string>, std::less<>> kMascaras = {
      {"AC", {"**.***.***/***-**"}},  {"AL", {"*********"}},         {"AP", {"*********"}},
      {"AM", {"**.***.***-*"}},       {"BA", {"******-**", "*******-**"}},
      {"CE", {"********-*"}},         {"DF", {"***********-**"}},    {"ES", {"***.***.**-*"}},
      {"GO", {"**.***.***-*"}},       {"MA", {"*********"}},         {"MT", {"**********-*"}},
      {"MS", {"*********"}},          {"MG", {"***.***.***/****"}},  {"PA", {"**-******-*"}},
      {"PB", {"********-*"}},         {"PR", {"********-**"}},
      {"PE", {"*******-**", "**.*.***.*******-*"}},                   {"PI", {"*********"}},
      {"RJ", {"**.***.**-*"}},        {"RN", {"**.***.***-*", "**.*.***.***-*"}},
      {"RS", {"***/*******"}},        {"RO", {"*************-*"}},   {"RR", {"********-*"}},
      {"SC", {"***.***.***"}},        {"SP", {"***.***.***.***"}},   {"SE", {"********-*"}},
      {"TO", {"**.**.******-*", "**.***.***-*"}}};
  const std::string original(ie);
  const std::string d = SomenteDigitos(ie);
  const auto it = kMascaras.find(rtl::UpperCase(rtl::Trim(uf)));
  // Only a registration made of digits and punctuation is reformatted.
  if (it == kMascaras.end() || d.empty() || original.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos)
    return original;
  // The mask with as many places as there are digits is taken: for BA, 8 digits use ******-** and
  // 9 use *******-**. Two masks of equal length in one list would leave the second unreachable.
  for (const std::string& m : it->second)
    if (static_cast<std::size_t>(std::count(m.begin(), m.end(), '*')) == d.size()) return AplicarMascara(d, m);
  return original;
}

// The sign stands outside the width: -5 with 3 digits gives -005. A number that is already longer
// is not cut.
std::string ZerosAEsquerda(long long numero, int digitos) {
  const std::string d = std::to_string(numero < 0 ? -numero : numero);
  const std::string r = static_cast<int>(d.size()) < digitos ? std::string(digitos - d.size(), '0') + d : d;
  return numero < 0 ? "-" + r : r;
}

std::string FormatarDataBR(rtl::TDateTime data) { return rtl::DateToStr(data); }

std::string FormatarDataHoraBR(rtl::TDateTime data) { return rtl::DateTimeToStr(data); }

std::string FormatarDataHoraSistema(rtl::TDateTime data) {
  return data.TimeOnly().IsZero() ? rtl::DateToStr(data) : rtl::DateTimeToStr(data);
}

std::string PastaComBarra(std::string_view pasta) {
  std::string r = rtl::Trim(pasta);
  if (!r.empty() && r.back() != '/') r.push_back('/');
  return r;
}

std::string PastaDoPrograma() { return PastaComBarra(rtl::DataFolder()); }

std::string DistribuirColunas(std::string_view texto, int largura) {
  std::u32string t = Decodificar(texto);
  const std::size_t w = largura < 0 ? 0 : static_cast<std::size_t>(largura);
  // Cutting comes first, so a width of 0 leaves no separator and the padding branch returns before
  // the division by barras.
  if (t.size() > w) t.resize(w);
  if (t.find(U'|') == std::u32string::npos) {
    t.append(w - t.size(), U' ');
    return Codificar(t);
  }
  t = AparaBrancos(t);
  const auto barras = static_cast<std::size_t>(std::count(t.begin(), t.end(), U'|'));
  const std::size_t ocupados = t.size() - barras;
  const std::size_t livre = w > ocupados ? w - ocupados : 0;
  // Separators take no column themselves; they turn into the free blanks. A|B|C in 10 columns has
  // 3 characters and 7 free: 3 blanks each and one over, so 3 after A and 4 after B. As the text
  // was cut with its separators included, each of them gets at least one blank.
  const std::size_t cada = livre / barras, sobra = livre % barras;
  std::u32string r;
  std::size_t visto = 0;
  for (char32_t c : t) {
    if (c != U'|') {
      r.push_back(c);
      continue;
    }
    ++visto;
    // The last `sobra` separators, counted from the right, get one blank more.
    r.append(cada + (visto > barras - sobra ? 1 : 0), U' ');
  }
  return Codificar(r);
}

std::string QuebrarLinhas(std::string_view texto, int largura) {
  // Line ends are reduced to a single line feed for the search, and restaurar turns them back into
  // CR LF on return.
  std::u32string t = Decodificar(rtl::ReplaceAll(std::string(texto), "\r\n", "\n"));
  auto restaurar = [](const std::u32string& s) { return rtl::ReplaceAll(Codificar(s), "\n", "\r\n"); };
  if (largura < 1) return restaurar(t);
  const auto quebra = [](char32_t c) { return c == U' ' || c == U'\n'; };
  const std::size_t w = static_cast<std::size_t>(largura);
  std::u32string r;
  std::size_t i = 0;
  bool primeira = true;
  while (i < t.size()) {
    std::size_t fim = std::min(i + w, t.size());
    const std::size_t lf = t.find(U'\n', i);
    if (lf != std::u32string::npos && lf < fim) {
      fim = lf;
    } else if (fim < t.size()) {
      if (quebra(t[fim])) {
        if (t[fim] == U' ') ++fim;  // the line may end with one blank
      } else {
        // In the middle of a word the cut backs up to just after the last break character: AAA
        // BBBBB at 5 columns splits before the first B. A word longer than the width leaves j at i
        // and is cut at the width, so i still advances.
        std::size_t j = fim;
        while (j > i && !quebra(t[j - 1])) --j;
        if (j > i) fim = j;
      }
    }
    // A line feed kept from the text already ends the previous line, so one is added only where
    // the wrap itself made the break.
    if (!primeira && (r.empty() || r.back() != U'\n')) r.push_back(U'\n');
    r.append(t, i, fim - i);
    primeira = false;
    i = fim;
    // Break characters after the line are skipped; line feeds are kept.
    for (; i < t.size() && quebra(t[i]); ++i)
      if (t[i] == U'\n') r.push_back(U'\n');
  }
  return restaurar(r);
}

std::string CompletarDireita(std::string_view texto, int n) {
  std::u32string t = Decodificar(texto);
  // resize both pads and cuts, so the result has exactly n characters, or none for a negative n.
  t.resize(n < 0 ? 0 : static_cast<std::size_t>(n), U' ');
  return Codificar(t);
}

std::string CompletarEsquerda(std::string_view texto, int n) {
  std::u32string t = Decodificar(texto);
  const std::size_t w = n < 0 ? 0 : static_cast<std::size_t>(n);
  if (t.size() >= w) return Codificar(t.substr(0, w));
  return Codificar(std::u32string(w - t.size(), U' ') + t);
}

std::string Centralizar(std::string_view texto, int n, char preenchimento) {
  std::u32string t = Decodificar(texto);
  const std::size_t w = n < 0 ? 0 : static_cast<std::size_t>(n);
  if (t.size() >= w) return Codificar(t.substr(0, w));
  // With an odd number of spare places the extra one goes to the right: 5 spare give 2 and 3.
  const std::size_t esquerda = (w - t.size()) / 2;
  const char32_t f = static_cast<unsigned char>(preenchimento);
  return Codificar(std::u32string(esquerda, f) + t + std::u32string(w - t.size() - esquerda, f));
}

std::string SubstituirSemCaixa(std::string texto, std::string_view de, std::string_view para) {
  // An empty search text would match at every position without moving i forward.
  if (de.empty()) return texto;
  const std::string alvo = rtl::LowerCase(de);
  std::string r;
  std::size_t i = 0;
  while (i < texto.size()) {
    // The comparison works on a lower-case copy, so unmatched text keeps its case. The search
    // resumes behind a match, so para is not searched again even if it contains de.
    if (texto.size() - i >= de.size() && rtl::LowerCase(std::string_view(texto).substr(i, de.size())) == alvo) {
      r += para;
      i += de.size();
    } else {
      r.push_back(texto[i++]);
    }
  }
  return r;
}

}  // namespace danfe
