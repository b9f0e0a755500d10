#pragma once
// The canonical form (C14N 1.0 without comments) of the element to be signed,
// read straight off the text of a document in the writer's strict form, so
// that signing a freshly written note needs no parse. Anything outside that
// form is refused, and the caller canonicalises a parsed tree instead.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/model/TrechoCanonico.h"

namespace nfe {

struct TElementoCanonico {
  std::string id;             // the value of the Id attribute
  std::size_t fim = 0;        // just past the element's end tag in the text
  std::string abertura;       // the canonical opening tag: in-scope namespace, attributes sorted
  // The rest of the canonical form, in order: runs of the text as it stands
  // and, where C14N writes a character reference out, the character itself.
  std::vector<std::string_view> corpo;

  template <class Escrever> void EscreverEm(Escrever&& escrever) const {
    escrever(std::string_view(abertura));
    for (std::string_view parte : corpo) escrever(parte);
  }
  std::string Texto() const;
};

// The first `infElement` right inside a `docElement` that declares its default
// namespace and nothing else, when the document holds it in this form (and so
// the canonical bytes can be told without a parse):
// - before the document element only the XML declaration (UTF-8) and other
//   elements without namespace prefixes or xml: attributes: no DTD, comment
//   or processing instruction;
// - tags of ASCII names without prefixes, no blank inside a tag but the one
//   before a sole double-quoted attribute (any number on the signed element
//   itself), no empty-element tag, each end tag matching its start tag;
// - text in UTF-8 without a carriage return, a raw ">" or control character,
//   and no reference but &amp; &lt; &gt; and those of the quote and apostrophe;
// - attribute values without references, "<", tab or line breaks.
// `escrito`, the stretch that the text's writer vouches for (see
// TTrechoCanonico), is taken as it stands when it is the element's content.
std::optional<TElementoCanonico> ElementoCanonicoDoTexto(std::string_view xml, std::string_view docElement,
                                                         std::string_view infElement, std::string_view idAttr,
                                                         std::optional<TTrecho> escrito = {});

}  // namespace nfe
