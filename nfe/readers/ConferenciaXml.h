#pragma once
// The check a document from outside passes before a scanning reader reads
// it. The scanning readers see tags, not structure: a document cut short, one
// whose DTD declares entities or one whose elements carry a namespace prefix
// would read as a partial or an empty document. Here the whole text is parsed
// (no DTD, no entity, no network) and refused, with the reason, unless it is
// whole, well-formed XML.

#include <string>
#include <string_view>
#include <vector>

namespace nfe::leitura {

// The namespace of the notes, events, voidings and their answers.
inline constexpr std::string_view kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

// An element of the first levels of a document.
struct TElementoXml {
  int nivel = 0;     // 1 for the root element
  std::string nome;  // local name
  std::string ns;    // namespace URI; empty when none
};

// The elements of the first `niveis` levels, in document order. Raises
// EFiscDFeException when the text is over the readers' size limit, is not
// well-formed (the parser's reason and line), declares a DTD, or holds an
// element with a namespace prefix.
std::vector<TElementoXml> ConferirXml(std::string_view texto, int niveis);

// In the NF-e namespace, or in none: the collection of notes takes the NF-e
// namespace declaration out of a note before reading it.
bool NoNamespaceDaNFe(const TElementoXml& elemento);

}  // namespace nfe::leitura
