/*
 * Works on XML as plain text, without a parser: it settles the encoding and declaration, cuts out
 * elements, and builds timestamps and file names. ElementoXML wants the exact name and returns the
 * element with its tags, while ConteudoDoPrimeiro ignores case and namespace prefixes and returns
 * the inner text. In both, a name counts only when FimDeNome accepts the character after it.
 * Something not found gives an empty string.
 */
#include "nfe/services/TextoXml.h"

#include <cctype>

#include "nfe/model/CodePage.h"
#include "nfe/model/RotinasXml.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

bool FimDeNome(char c) { return c == '>' || c == '/' || std::isspace(static_cast<unsigned char>(c)); }

bool ParteDeNome(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Where the opening tag of `nome` (lower case) begins in `minusculo`, the
// qualified name it is written with, or npos.
std::size_t Abertura(const std::string& minusculo, const std::string& nome, std::size_t de, std::string& qualificado) {
  // For nome nfe in <a:nfe>, p is 3 and the character before it is a colon; the walk back over the
  // prefix reaches the bracket at 0, and qualificado becomes a:nfe. A closing tag fails because a
  // slash stands where the bracket should be.
  for (std::size_t p = minusculo.find(nome, de); p != std::string::npos; p = minusculo.find(nome, p + 1)) {
    const std::size_t fim = p + nome.size();
    if (p == 0 || fim >= minusculo.size() || !FimDeNome(minusculo[fim])) continue;
    std::size_t abre = p - 1;
    if (minusculo[abre] == ':') {
      while (abre > 0 && ParteDeNome(minusculo[abre - 1])) --abre;
      // Passes over a name whose prefix is empty or starts the text, where no bracket can precede
      // it.
      if (abre == 0 || abre + 1 == p) continue;
      --abre;
    }
    if (minusculo[abre] != '<') continue;
    qualificado = minusculo.substr(abre + 1, fim - abre - 1);
    return abre;
  }
  return std::string::npos;
}

}  // namespace

// Looks at the first 50 bytes only, and utf-8 must come after the word encoding.
bool DeclaraUtf8(std::string_view xml) {
  const std::string inicio = rtl::LowerCase(xml.substr(0, 50));
  const auto pos = inicio.find("encoding");
  return pos != std::string::npos && inicio.find("utf-8", pos) != std::string::npos;
}

// Erasing from 0 takes a byte order mark and leading blanks away with the declaration. Without a
// complete declaration the text comes back unchanged.
std::string RetirarDeclaracaoXML(std::string xml) {
  const std::size_t inicio = xml.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (inicio != std::string::npos && xml.compare(inicio, 5, "<?xml") == 0) {
    const std::size_t fim = xml.find("?>", inicio);
    if (fim != std::string::npos) xml.erase(0, fim + 2);
  }
  return xml;
}

// The old declaration must go before the new one is put in front, or the text would have two.
// Bytes that are not valid UTF-8 are taken as Windows-1252.
std::string ConverteXMLtoUTF8(std::string xml) {
  if (DeclaraUtf8(xml)) return xml;
  xml = RetirarDeclaracaoXML(std::move(xml));
  if (!rtl::IsValidUtf8(xml)) xml = Cp1252ParaUtf8(xml);
  return xml.insert(0, kDeclaracaoUtf8);
}

std::string ElementoXML(const std::string& texto, std::string_view nome, std::size_t de) {
  const std::string abre = "<" + std::string(nome);
  std::size_t inicio = texto.find(abre, de);
  // Without this test a search for infNFe would stop at infNFeSupl.
  while (inicio != std::string::npos && inicio + abre.size() < texto.size() &&
         !FimDeNome(texto[inicio + abre.size()]))
    inicio = texto.find(abre, inicio + 1);
  if (inicio == std::string::npos) return {};
  const std::string fecha = "</" + std::string(nome) + ">";
  const std::size_t fim = texto.find(fecha, inicio);
  return fim == std::string::npos ? std::string() : texto.substr(inicio, fim + fecha.size() - inicio);
}

// The order of nomes decides, not the order in the text. Positions found in the lower-case copy
// are used on the original, so both must have equal length.
std::string ConteudoDoPrimeiro(const std::string& texto, std::initializer_list<const char*> nomes) {
  const std::string minusculo = rtl::LowerCase(texto);
  for (const char* n : nomes) {
    std::string qualificado;
    const std::size_t abre = Abertura(minusculo, rtl::LowerCase(n), 0, qualificado);
    if (abre == std::string::npos) continue;
    const std::size_t fimAbertura = minusculo.find('>', abre);
    if (fimAbertura == std::string::npos) continue;
    // A self-closed element ends the search with an empty result; an unclosed one lets the next
    // name be tried.
    if (minusculo[fimAbertura - 1] == '/') return {};
    const std::size_t fecha = minusculo.find("</" + qualificado + ">", fimAbertura);
    if (fecha == std::string::npos) continue;
    std::string conteudo = rtl::Trim(texto.substr(fimAbertura + 1, fecha - fimAbertura - 1));
    // Some authorities send their answer as escaped text inside the result.
    if (conteudo.rfind("&lt;", 0) == 0) conteudo = DecodificarTextoXML(conteudo);
    return conteudo;
  }
  return {};
}

std::string DataHoraDoLog(rtl::TDateTime dataHora, bool VaziaQuandoZero) {
  if (VaziaQuandoZero && dataHora.IsZero()) return {};
  return rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", dataHora);
}

std::string DoisDigitos(int n) { return rtl::PadLeft(std::to_string(n), 2, '0'); }

std::string PrefixoArquivoDoMomento(rtl::TDateTime momento) {
  const rtl::DateParts d = momento.DecodeDate();
  const rtl::TimeParts h = momento.DecodeTime();
  return std::to_string(d.year) + DoisDigitos(d.month) + DoisDigitos(d.day) + DoisDigitos(h.hour) +
         DoisDigitos(h.minute) + DoisDigitos(h.second);
}

// Only 44 or 52 digits make a name; otherwise the result is empty, which callers must expect. An
// empty pasta gives the bare file name.
std::string NomeArquivoDeDigitos(const std::string& pasta, std::string_view digitos, std::string_view sufixo) {
  if ((digitos.size() != 44 && digitos.size() != 52) || !rtl::IsAllDigits(digitos)) return {};
  std::string nome = pasta;
  if (!nome.empty() && nome.back() != '/') nome += '/';
  return nome + std::string(digitos) + std::string(sufixo);
}

}  // namespace nfe
