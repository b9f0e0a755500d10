#pragma once
// What is wrong with an XML text, in the user's words. The XML parser
// (libxml2) says it in English; its reason becomes a Portuguese one, and
// its own text goes to the log (standard error) for the support.

#include <functional>
#include <string>

struct _xmlError;

namespace nfe {

// "Documento XML mal formado ou incompleto (linha 3): <reason>"; without a
// reason, the general one.
std::string TextoXmlMalFormado(const std::string& motivo = {}, int linha = 0);

// The parser's error as the parser gave it, to the log.
void RegistrarErroXml(const _xmlError& erro);

// The text for the parser's error, which is logged.
std::string TextoDoErroXml(const _xmlError& erro);

// Runs a parse (`ler` says whether it gave a document) and, where it gave
// none, returns the text for the first error the parser reported on it
// (the later ones follow from it); empty when the parse succeeded.
std::string ErroDaLeitura(const std::function<bool()>& ler);

}  // namespace nfe
