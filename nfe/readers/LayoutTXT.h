#pragma once
// The NF-e TXT layout: one template per version ("1.10", "2.00", "3.10",
// "4.00"), one line per record naming its fields in order. The template is
// the only place where field positions are fixed; readers and writers look a
// field up by its name in the record's line.
//
// A template line is "<layout id>", blanks, the record letter, then "|" +
// field name + "¨" for each field. The text is upper case and each line ends
// with LF followed by CR.

#include <string>

namespace nfe {

// The template of the version; an empty text for any other version text.
std::string TextoLayoutTXT(const std::string& versao);

// Appends the line in upper case followed by LF and CR.
void AdicionarLinhaLayout(const std::string& linha, std::string& texto);

}  // namespace nfe
