#pragma once
// Small stateless routines over fiscal XML text: element text decoding, the
// XML-DSig template, Id lookup, group extraction and the CSRT hash.

#include <cstdint>
#include <string>
#include <string_view>

namespace nfe {

// The XML-DSig namespace and the canonicalization the fiscal signatures name.
inline constexpr const char* kXmlDsig = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char* kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

// Digest choice of the signing layer; only these three are told apart here.
enum class TDigestAssinatura : std::uint8_t { dgstSHA1, dgstSHA256, dgstSHA512 };

// C0 controls other than tab, line feed and carriage return: XML 1.0 has no
// way to carry them, not even as character references.
constexpr bool ProibidoEmXml(char32_t c) { return c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D; }

// Entities are decoded in one pass, so "&amp;lt;" gives "&lt;", never markup.
std::string DecodificarTextoXML(std::string_view texto);
// The five XML special characters as entities, nothing else changed: for text
// and attribute values that must reach the reader exactly as given.
std::string CodificarTextoXML(std::string_view texto);
// The opening text of an element with one attribute, `tag atributo="valor"`,
// the value cleaned as element text is (the characters XML forbids dropped)
// and escaped, so that no content can change the document's structure or
// make it unreadable.
std::string TagComAtributo(std::string_view tag, std::string_view atributo, std::string_view valor);
// The rightmost `largura` characters of the number with zeros in front.
std::string PreencherZerosEsquerda(std::int64_t numero, int largura);
// 1-based position of `sub` in `texto` from `inicio` on; 0 when absent.
std::size_t PosAPartirDe(std::string_view sub, std::string_view texto, std::size_t inicio);

// The empty enveloped-signature template that the signing layer fills.
std::string MontarModeloAssinatura(std::string_view URI, bool IncluirCertificado,
                                   std::string_view atributoAssinatura, std::string_view atributoValor,
                                   TDigestAssinatura digest = TDigestAssinatura::dgstSHA1);
// The value of the Id attribute of the first `elemento`; raises EFiscDFeException
// when the attribute's quotes are missing.
std::string ExtrairURIDoId(std::string_view XML, std::string_view elemento,
                           std::string_view atributoId = "Id");

// Base64 of SHA-1 over CSRT followed by the key (taken as Windows-1252 text).
std::string CalcularHashCSRT(std::string_view CSRT, std::string_view chave);
bool XMLContemAssinatura(std::string_view XML);
// The group with its namespace declared on it, after the input's XML
// declaration; empty when the group is absent.
std::string ExtrairGrupoComNamespace(std::string_view XML, std::string_view grupo,
                                     std::string_view namespaceURI);

}  // namespace nfe
