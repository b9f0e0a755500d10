#pragma once
// The national portal's complete view of one NF-e, as text with its tags
// removed and its lines kept (CR LF), turned into an NF-e XML file. It is
// text matching only: each group reads the values that follow fixed labels
// within its own section of the page.
//
// The file is no authorised note: it carries no signature and no protocol
// element, and a comment at its head says where it came from and gives the
// protocol the page showed. The loader never takes it for an authorised
// note.

#include <string>

namespace purchasing {

// The separator that stands for each CR LF of the page.
inline constexpr const char* kSeparadorLinha = "|&|";

// The page's text converted (UTF-8 in); the full path of the XML written in
// `pasta` as the page's access key + "-nfe.xml". Failures reach the caller
// with their message and no file is written: a page without a usable key,
// a date of issue or a vehicle year that is no number, a folder that is
// missing or cannot be written.
std::string ConverterPaginaNFe(const std::string& pagina, const std::string& pasta);

// The pieces of the conversion, on texts in the page's 8-bit code page
// (Windows-1252) whose lines are already joined by the separator. Labels and markers are found with only a-z folded to
// capitals (accented letters match in the case written).
//
// The section before `marcador` in `texto`; `resto` becomes the text from
// the marker on. Without the marker: empty, and `resto` stays.
std::string SepararSecao(const std::string& marcador, const std::string& texto, std::string& resto);
// The value after `rotulo`: up to the next separator (largura 0; empty when
// none follows) or exactly `largura` characters; trimmed; empty without the label.
std::string LerValorCampo(const std::string& texto, const std::string& rotulo, int largura);
// A number with the Brazilian separators ("1.234,56"); 0 when it is none.
double TextoParaValor(const std::string& texto);

}  // namespace purchasing
