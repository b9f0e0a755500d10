/*
 * Turns the raw bytes of files and the raw text of fields into values. LinhasDoArquivo loads a
 * whole file, has TextoUtf8 settle its encoding and cuts the result into lines; a file it cannot
 * take raises EFiscDFeException. The number and date functions keep no state and answer nullopt
 * for text they refuse, so the caller decides whether that is an error. DataHora leaves the time
 * of day to Hora and adds it to the date.
 */
#include "nfe/readers/ConversoesLeitura.h"

#include <charconv>
#include <fstream>
#include <limits>

#include "nfe/model/CodePage.h"
#include "nfe/model/FiscDFeException.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"

namespace nfe::leitura {

namespace {

std::string Utf16ParaUtf8(std::string_view bytes, bool bigEndian) {
  std::string saida;
  saida.reserve(bytes.size());
  const auto unidade = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (char32_t(a) << 8) | b : (char32_t(b) << 8) | a;
  };
  // Each unit takes two bytes, so the bound keeps unidade inside the text; an odd last byte is
  // dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unidade(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t baixo = unidade(i + 2);
      if (baixo >= 0xDC00 && baixo <= 0xDFFF) {
        // The units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of
        // i passes over the second half, which is already used.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (baixo - 0xDC00);
        i += 2;
      }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // a lone half of a pair
    AcrescentarUtf8(saida, cp);
  }
  return saida;
}

// The byte-order mark is cut off, or it would become part of the first line and spoil a comparison
// with it.
std::string TextoUtf8(const std::string& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  if (bytes.starts_with("\xFF\xFE")) return Utf16ParaUtf8(std::string_view(bytes).substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16ParaUtf8(std::string_view(bytes).substr(2), true);
  return rtl::IsValidUtf8(bytes) ? bytes : Cp1252ParaUtf8(bytes);
}

}  // namespace

std::vector<std::string> LinhasDoArquivo(const std::string& caminho) {
  // Binary mode keeps the size found at the end of the file equal to the bytes read below, and
  // leaves CR LF as it stands.
  std::ifstream arquivo(caminho, std::ios::binary);
  if (!arquivo) throw EFiscDFeException("Não foi possível abrir o arquivo " + caminho);
  arquivo.seekg(0, std::ios::end);
  const auto tamanho = arquivo.tellg();
  if (tamanho < 0) throw EFiscDFeException("Não foi possível ler o arquivo " + caminho);
  // UTF-16 doubles the bytes of the same text.
  if (static_cast<std::uint64_t>(tamanho) > 2 * kTamanhoMaximoDocumento)
    throw EFiscDFeException("O arquivo " + caminho + " é grande demais para um documento fiscal");
  arquivo.seekg(0);
  std::string bytes(static_cast<std::size_t>(tamanho), '\0');
  if (!arquivo.read(bytes.data(), tamanho)) throw EFiscDFeException("Não foi possível ler o arquivo " + caminho);

  const std::string texto = TextoUtf8(bytes);
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    const std::size_t fim = texto.find_first_of("\r\n", inicio);
    if (fim == std::string::npos) {
      linhas.push_back(texto.substr(inicio));
      break;
    }
    linhas.push_back(texto.substr(inicio, fim - inicio));
    // At the very end of the text compare sees a single character, which is not CR LF, so the step
    // is 1. An empty line in the middle is kept: "a", CR LF, CR LF, "b" gives "a", "" and "b".
    inicio = fim + (texto.compare(fim, 2, "\r\n") == 0 ? 2 : 1);
  }
  return linhas;
}

// Signs and separators go with the other non-digits: "-12" reads as 12 and "1.234" as 1234.
std::optional<std::int64_t> InteiroDosDigitos(std::string_view texto, bool sessentaEQuatro) {
  const std::string digitos = rtl::OnlyDigits(texto);
  if (digitos.empty()) return 0;
  std::int64_t n = 0;
  const auto [fim, erro] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
  if (erro != std::errc() || fim != digitos.data() + digitos.size()) return std::nullopt;
  if (!sessentaEQuatro && n > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return n;
}

std::optional<rtl::Variant> DecimalDoTexto(std::string_view entrada) {
  std::string t = rtl::Trim(entrada);
  // Every separator but the last is a group separator.
  const auto ultimo = t.find_last_of(".,");
  // "1.234,56" becomes "1234.56" here, and "1.234" stays 1.234, since its only separator counts as
  // the point.
  if (ultimo != std::string::npos) {
    std::string sem;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (i == ultimo)
        sem += '.';
      else if (t[i] != '.' && t[i] != ',')
        sem += t[i];
    t.swap(sem);
  }
  std::size_t i = 0;
  bool negativo = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negativo = t[0] == '-';
    i = 1;
  }
  const std::size_t inicioInteiro = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  const std::string inteiro = t.substr(inicioInteiro, i - inicioInteiro);
  std::string fracao;
  if (i < t.size() && t[i] == '.') {
    const std::size_t inicioFracao = ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    fracao = t.substr(inicioFracao, i - inicioFracao);
  }
  // Anything left after the digits refuses the text, so "1e5" and "12 kg" are no numbers. ".5" and
  // "5." pass, a lone "." does not.
  if (i != t.size() || (inteiro.empty() && fracao.empty())) return std::nullopt;

  const std::size_t significativo = inteiro.find_first_not_of('0');
  const std::string inteiroSemZeros = significativo == std::string::npos ? std::string() : inteiro.substr(significativo);
  // Fourteen digits plus four decimals make 18, which always fit in 64 bits. "1234.56" becomes
  // 12345600 ten-thousandths, with no rounding through a double.
  if (fracao.size() <= 4 && inteiroSemZeros.size() <= 14) {
    std::int64_t escalado = 0;
    for (char c : inteiroSemZeros) escalado = escalado * 10 + (c - '0');
    std::string f = fracao;
    f.resize(4, '0');
    for (char c : f) escalado = escalado * 10 + (c - '0');
    return rtl::Variant(rtl::Currency::FromScaled(negativo ? -escalado : escalado));
  }
  // Rebuilt for from_chars, which takes no plus sign; ".12345" goes in as "0.12345".
  const std::string numero = (negativo ? "-" : "") + (inteiro.empty() ? std::string("0") : inteiro) +
                             (fracao.empty() ? std::string() : "." + fracao);
  double x = 0;
  const auto [fim, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), x);
  if (erro != std::errc() || fim != numero.data() + numero.size()) return std::nullopt;
  return rtl::Variant(x);
}

std::optional<rtl::Currency> ComoMoeda(const rtl::Variant& valor) {
  // The test is written as a negation so that NaN, which fails both comparisons, is refused too.
  if (const auto* x = valor.Get<double>()) {
    // The range of a 64-bit count of ten-thousandths.
    if (!(*x > -9.2e14 && *x < 9.2e14)) return std::nullopt;
    return rtl::Currency::FromDouble(*x);
  }
  return valor.AsCurrency();
}

// Numero("20240315", 5, 2) reads "03" and returns 3. The tests run left to right, so posicao - 1
// cannot wrap below zero.
std::optional<int> Numero(std::string_view texto, std::size_t posicao, std::size_t tamanho) {
  if (posicao < 1 || posicao - 1 + tamanho > texto.size() || tamanho == 0) return std::nullopt;
  int n = 0;
  for (char c : texto.substr(posicao - 1, tamanho)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::optional<rtl::TDateTime> DataHora(std::optional<int> ano, std::optional<int> mes, std::optional<int> dia,
                                       std::optional<int> hora, std::optional<int> minuto,
                                       std::optional<int> segundo) {
  rtl::TDateTime data;
  if (!ano || !mes || !dia || !rtl::TDateTime::TryEncodeDate(*ano, *mes, *dia, data) || *ano < 1) return std::nullopt;
  const auto h = Hora(hora, minuto, segundo);
  if (!h) return std::nullopt;
  // The whole part of the value counts days and the fraction is the time of day: noon adds 0.5.
  return rtl::TDateTime(data.Value() + h->Value());
}

std::optional<rtl::TDateTime> Hora(std::optional<int> hora, std::optional<int> minuto, std::optional<int> segundo) {
  // 24:00 and a second of 60 are refused. Parts read by Numero carry no sign, so just the upper
  // limits are tested.
  if (!hora || !minuto || !segundo || *hora > 23 || *minuto > 59 || *segundo > 59) return std::nullopt;
  return rtl::TDateTime::EncodeTime(*hora, *minuto, *segundo);
}

// The bytes of accented UTF-8 letters lie outside a to z and pass unchanged.
std::string MaiusculasAscii(std::string_view texto) {
  std::string r(texto);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

}  // namespace nfe::leitura
