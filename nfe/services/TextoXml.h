#pragma once
// Text routines the NF-e services share over the XML they send, receive and
// save: the UTF-8 declaration, elements cut out by name, the answer inside a
// SOAP body, and file names built from what an answer says.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

namespace nfe {

inline constexpr const char* kDeclaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The word "encoding" followed by "utf-8" within the first 50 characters.
bool DeclaraUtf8(std::string_view xml);
// A text that declares UTF-8 stays; any other loses its own declaration, is
// taken as Windows-1252 unless it is valid UTF-8, and gets ours in front.
std::string ConverteXMLtoUTF8(std::string xml);
// The text without its leading XML declaration.
std::string RetirarDeclaracaoXML(std::string xml);

// The first element of that exact name at or after `de`, with its tags;
// empty when absent.
std::string ElementoXML(const std::string& texto, std::string_view nome, std::size_t de = 0);
// The content of the first element found of the names given, tried in order;
// names are compared without regard to case and a namespace prefix matches.
// An answer the server sent escaped (as text) comes back unescaped.
std::string ConteudoDoPrimeiro(const std::string& texto, std::initializer_list<const char*> nomes);

// "DD/MM/YYYY hh:nn:ss" of the log texts; empty for the zero date when asked.
std::string DataHoraDoLog(rtl::TDateTime dataHora, bool VaziaQuandoZero = true);
// A date part or a sequence number with at least two digits: 7 gives "07".
std::string DoisDigitos(int n);
// The moment as the saved requests' file names begin: "yyyymmddhhnnss".
std::string PrefixoArquivoDoMomento(rtl::TDateTime momento);

// A file name built from digits an answer carried (an access key, 44 digits,
// or an event id, 52): the folder joined with the digits and the suffix, or
// empty when the digits are of another length or the name would leave the
// folder.
std::string NomeArquivoDeDigitos(const std::string& pasta, std::string_view digitos, std::string_view sufixo);

}  // namespace nfe
