/*
 * Works on fiscal XML as plain text, by searching and copying bytes, without building a document
 * tree. It decodes and escapes values, assembles signature templates, and cuts ids or whole groups
 * out of a larger text. The routines share no mutable state, but some fit together: the id found
 * by ExtrairURIDoId has the form MontarModeloAssinatura takes, and CodificarTextoXML writes the
 * same five entities that DecodificarTextoXML reads.
 */
#include "nfe/model/RotinasXml.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>

#include "nfe/model/CodePage.h"
#include "nfe/model/FiscDFeException.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

// Byte-for-byte lower case, so positions stay those of the original text.
std::string AsciiMinusculo(std::string_view t) {
  std::string r(t);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "&#x...;" at `pos`; appends its text and returns the length consumed.
std::size_t DecodificarHex(std::string_view t, std::size_t pos, std::string& saida) {
  std::size_t fim = t.find(';', pos);
  // For "&#x41;" at 0 the semicolon is at 5, so 6 bytes are consumed and the digits are the 2
  // bytes from 3 on. Without a semicolon the rest of the text counts as digits.
  const std::size_t consumido = fim == std::string_view::npos ? t.size() - pos : fim - pos + 1;
  const std::string_view hex = t.substr(pos + 3, (fim == std::string_view::npos ? t.size() : fim) - pos - 3);
  // Six digits are enough for 10FFFF, the highest code point. The limit also means that a value
  // whose upper bits were shifted out is never used.
  bool valido = !hex.empty() && hex.size() <= 6;
  char32_t cp = 0;
  for (char c : hex) {
    if (ValorHex(c) < 0) valido = false;
    // The mask turns the -1 of a bad digit into 15, which keeps the arithmetic defined; the value
    // is then discarded because valido is already false.
    cp = (cp << 4) | static_cast<char32_t>(ValorHex(c) & 0xF);
  }
  // A rejected reference leaves only its digits in the output: "&#xZZ;" becomes "ZZ".
  if (!valido || cp > 0x10FFFF) {
    saida += hex;
  } else {
    // A single byte is read in the code page, as the files of this system
    // were written; a wider reference is the Unicode character it names.
    AcrescentarUtf8(saida, cp <= 0xFF ? Cp1252ParaCodePoint(static_cast<unsigned char>(cp)) : cp);
  }
  return consumido;
}

// Must name the same digest as AlgoritmoDigest for each choice, since MontarModeloAssinatura
// writes both into one template. The default branch gives SHA-1.
std::string AlgoritmoAssinatura(TDigestAssinatura d) {
  switch (d) {
    case TDigestAssinatura::dgstSHA256: return "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
    case TDigestAssinatura::dgstSHA512: return "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
    default: return std::string(kXmlDsig) + "rsa-sha1";
  }
}

std::string AlgoritmoDigest(TDigestAssinatura d) {
  switch (d) {
    case TDigestAssinatura::dgstSHA256: return "http://www.w3.org/2001/04/xmlenc#sha256";
    case TDigestAssinatura::dgstSHA512: return "http://www.w3.org/2001/04/xmlenc#sha512";
    default: return std::string(kXmlDsig) + "sha1";
  }
}

// Position of the start tag of `nome` (with or without a namespace prefix),
// compared without regard to case; npos when absent.
std::size_t AcharTagDeAbertura(const std::string& minusculo, const std::string& nome, std::size_t& fimNome) {
  for (std::size_t pos = minusculo.find('<'); pos != std::string::npos; pos = minusculo.find('<', pos + 1)) {
    std::size_t inicio = pos + 1;
    // The first delimiter decides whether there is a prefix: in "<ns:grupo>" it is the colon, so
    // the name starts after it, while in "<grupo a:b" the space comes first and the later colon is
    // ignored. In a closing tag the slash comes first, so it never matches.
    const std::size_t doisPontos = minusculo.find_first_of(":> /\t\r\n", inicio);
    if (doisPontos != std::string::npos && minusculo[doisPontos] == ':') inicio = doisPontos + 1;
    if (minusculo.compare(inicio, nome.size(), nome) != 0) continue;
    const std::size_t depois = inicio + nome.size();
    // The name must end here, otherwise a search for "prot" would stop at "<protnfe>".
    if (depois < minusculo.size() && std::string_view(">/ \t\r\n").find(minusculo[depois]) != std::string_view::npos) {
      fimNome = depois;
      return pos;
    }
  }
  return std::string::npos;
}

}  // namespace

std::string DecodificarTextoXML(std::string_view texto) {
  std::string t(texto);
  // With a CDATA section, only the first pair of markers is removed and entities stay as written:
  // "a<![CDATA[b&amp;c]]>" gives "ab&amp;c".
  const auto cdata = t.find("<![CDATA[");
  if (cdata != std::string::npos) {
    t.erase(cdata, 9);
    const auto fim = t.find("]]>");
    if (fim != std::string::npos) t.erase(fim, 3);
    return rtl::Trim(t);
  }
  static constexpr std::array<std::pair<std::string_view, char>, 5> kEntidades = {
      {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}}};
  std::string saida;
  saida.reserve(t.size());
  const std::string_view v(t);
  for (std::size_t pos = 0; pos < v.size();) {
    if (v[pos] != '&') {
      saida += v[pos++];
      continue;
    }
    // Only hexadecimal references are decoded by number; of the decimal ones just "&#39;" is
    // known, through the table.
    if (v.substr(pos, 3) == "&#x") {
      pos += DecodificarHex(v, pos, saida);
      continue;
    }
    bool achou = false;
    for (const auto& [entidade, caractere] : kEntidades) {
      if (v.substr(pos, entidade.size()) == entidade) {
        saida += caractere;
        pos += entidade.size();
        achou = true;
        break;
      }
    }
    // An ampersand that starts no known entity is kept as text, and moving on by one byte keeps
    // the loop advancing.
    if (!achou) saida += v[pos++];
  }
  return rtl::Trim(saida);
}

std::string PreencherZerosEsquerda(std::int64_t numero, int largura) {
  if (largura <= 0) return {};
  // Prefixing a full width of zeros makes the text long enough to cut from the right: 42 in width
  // 5 is "0000042", then "00042". A longer number loses its leading digits, so 12345 in width 3
  // gives "345".
  const std::string t = std::string(static_cast<std::size_t>(largura), '0') + std::to_string(numero);
  return t.substr(t.size() - static_cast<std::size_t>(largura));
}

std::size_t PosAPartirDe(std::string_view sub, std::string_view texto, std::size_t inicio) {
  // Converts between 1-based positions and the 0-based find; 0 is treated as 1. Looking for "b" in
  // "abcb" from 3 searches from index 2, finds index 3 and returns 4.
  if (inicio < 1) inicio = 1;
  if (inicio > texto.size()) return 0;
  const auto pos = texto.find(sub, inicio - 1);
  return pos == std::string_view::npos ? 0 : pos + 1;
}

std::string MontarModeloAssinatura(std::string_view URI, bool IncluirCertificado,
                                   std::string_view atributoAssinatura, std::string_view atributoValor,
                                   TDigestAssinatura digest) {
  std::string r;
  // The extra attributes are inserted unchanged right after a quote or a tag name, so a non-empty
  // atributoAssinatura or atributoValor must bring its own leading space.
  r += "<Signature xmlns=\"" + std::string(kXmlDsig) + "\"" + std::string(atributoAssinatura) + ">";
  r += "<SignedInfo>";
  r += "<CanonicalizationMethod Algorithm=\"" + std::string(kC14N) + "\" />";
  r += "<SignatureMethod Algorithm=\"" + AlgoritmoAssinatura(digest) + "\" />";
  // The "#" is added here, so URI must come without it. An empty URI gives an empty reference,
  // which in XML-DSig means the whole document.
  r += "<Reference URI=\"" + (URI.empty() ? std::string() : "#" + std::string(URI)) + "\">";
  r += "<Transforms>";
  r += "<Transform Algorithm=\"" + std::string(kXmlDsig) + "enveloped-signature\" />";
  r += "<Transform Algorithm=\"" + std::string(kC14N) + "\" />";
  r += "</Transforms>";
  r += "<DigestMethod Algorithm=\"" + AlgoritmoDigest(digest) + "\" />";
  r += "<DigestValue></DigestValue>";
  r += "</Reference>";
  r += "</SignedInfo>";
  r += "<SignatureValue" + std::string(atributoValor) + "></SignatureValue>";
  r += "<KeyInfo>";
  if (IncluirCertificado) r += "<X509Data><X509Certificate></X509Certificate></X509Data>";
  r += "</KeyInfo>";
  r += "</Signature>";
  return r;
}

// An absent element or attribute gives an empty string, while an attribute without its quotes
// raises. An empty elemento searches from the start of the text.
std::string ExtrairURIDoId(std::string_view XML, std::string_view elemento, std::string_view atributoId) {
  if (atributoId.empty()) atributoId = "Id";
  std::size_t inicio = 0;
  if (!elemento.empty()) {
    inicio = XML.find("<" + std::string(elemento));
    if (inicio == std::string_view::npos) return {};
  }
  const auto atributo = XML.find(std::string(atributoId) + "=", inicio);
  if (atributo == std::string_view::npos) return {};
  // In <infNFe Id="NFe35"> the attribute is at 8 and the quotes are at 11 and 17, so the value is
  // the 5 bytes from 12 on.
  const auto abre = XML.find('"', atributo + 2);
  if (abre == std::string_view::npos) throw EFiscDFeException("Não encontrei inicio do URI: aspas inicial");
  const auto fecha = XML.find('"', abre + 1);
  if (fecha == std::string_view::npos) throw EFiscDFeException("Não encontrei inicio do URI: aspas final");
  return std::string(XML.substr(abre + 1, fecha - abre - 1));
}

std::string CodificarTextoXML(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&#39;"; break;
      default: r += c;
    }
  }
  return r;
}

// Only the value is cleaned and escaped; tag and atributo are copied as given and must already be
// valid names.
std::string TagComAtributo(std::string_view tag, std::string_view atributo, std::string_view valor) {
  // A forbidden character is a single byte in UTF-8, never part of a longer sequence.
  std::string limpo;
  limpo.reserve(valor.size());
  for (char c : valor)
    if (!ProibidoEmXml(static_cast<unsigned char>(c))) limpo += c;
  return std::string(tag) + " " + std::string(atributo) + "=\"" + CodificarTextoXML(limpo) + "\"";
}

std::string CalcularHashCSRT(std::string_view CSRT, std::string_view chave) {
  // The hash covers bytes, so the conversion to Windows-1252 must come before it: an accented
  // letter has other bytes in UTF-8 and would give another result.
  const std::string dados = Utf8ParaCp1252(std::string(CSRT) + std::string(chave));
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), digest);
  // Base64 turns the 20 digest bytes into 4 * 7 = 28 characters; the extra byte holds the
  // terminator that EVP_EncodeBlock writes but leaves out of its count.
  unsigned char base64[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(base64, digest, SHA_DIGEST_LENGTH);
  return std::string(reinterpret_cast<const char*>(base64), static_cast<std::size_t>(n));
}

bool XMLContemAssinatura(std::string_view XML) {
  // From the end: a signature closes its document, so a signed text answers at once.
  constexpr std::string_view kNome = "signature";
  const auto minusculo = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The test for 0 ends the loop; without it p - 1 would wrap around to npos and rfind would start
  // again from the end.
  for (std::size_t p = XML.rfind('<'); p != std::string_view::npos;
       p = p == 0 ? std::string_view::npos : XML.rfind('<', p - 1)) {
    // std::equal reads as many bytes from XML as the name has, so a tail that is too short must be
    // skipped first.
    if (XML.size() - p - 1 < kNome.size()) continue;
    if (std::equal(kNome.begin(), kNome.end(), XML.begin() + static_cast<std::ptrdiff_t>(p) + 1,
                   [&](char n, char c) { return n == minusculo(c); }))
      return true;
  }
  return false;
}

std::string ExtrairGrupoComNamespace(std::string_view XML, std::string_view grupo, std::string_view namespaceURI) {
  std::string declaracao;
  if (const auto ini = XML.find("<?"); ini != std::string_view::npos) {
    const auto fim = XML.find("?>", ini);
    if (fim != std::string_view::npos) declaracao = std::string(XML.substr(ini, fim + 2 - ini));
  }
  const std::string nome(grupo);
  std::string resultado;
  const std::string fechamento = "</" + nome + ">";
  // A group that already starts with xmlns is copied as it stands, and a missing closing tag is
  // added after the rest of the text.
  if (const auto pos = XML.find("<" + nome + " xmlns"); pos != std::string_view::npos) {
    const auto fim = XML.find(fechamento, pos);
    resultado = fim == std::string_view::npos ? std::string(XML.substr(pos)) + fechamento
                                              : std::string(XML.substr(pos, fim + fechamento.size() - pos));
  } else {
    // Searches run on the lower-case copy and cuts on the original, which works because both have
    // the same positions. The start tag is then rebuilt, so its prefix and other attributes are
    // not carried over.
    const std::string minusculo = AsciiMinusculo(XML);
    const std::string nomeMinusculo = AsciiMinusculo(nome);
    std::size_t fimNome = 0;
    const auto abertura = AcharTagDeAbertura(minusculo, nomeMinusculo, fimNome);
    if (abertura == std::string::npos) return {};
    const auto fimTag = minusculo.find('>', fimNome);
    if (fimTag == std::string::npos) return {};
    // The start tag's own prefix, if any, names the closing tag too.
    const std::string qualificado = minusculo.substr(abertura + 1, fimNome - abertura - 1);
    std::string conteudo;
    // A self-closing tag has no closing tag to look for and gives a group with empty content.
    if (minusculo[fimTag - 1] != '/') {
      const auto fecha = minusculo.find("</" + qualificado + ">", fimTag);
      if (fecha == std::string::npos) return {};
      conteudo = std::string(XML.substr(fimTag + 1, fecha - fimTag - 1));
    }
    resultado = "<" + nome + " xmlns=\"" + std::string(namespaceURI) + "\">" + conteudo + fechamento;
  }
  return declaracao + resultado;
}

}  // namespace nfe
