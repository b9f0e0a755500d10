#pragma once
// What the XML and TXT readers share: text files decoded to UTF-8 lines, and
// the number and date pieces both take out of a field's text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace nfe::leitura {

// Documents larger than this are refused before any scanning: no real note or
// batch comes near it, and the scanning readers are not built for more.
inline constexpr std::size_t kTamanhoMaximoDocumento = 32u * 1024u * 1024u;
// The most items (det) a note may carry.
inline constexpr int kMaximoItens = 990;

// The lines of a text file in UTF-8: UTF-8 or UTF-16 by the byte-order mark;
// without one, UTF-8 when the bytes are valid UTF-8, else Windows-1252. Lines
// end at CR LF, LF or CR; a final line break opens no further line. Raises
// EFiscDFeException when the file cannot be read or is too large.
std::vector<std::string> LinhasDoArquivo(const std::string& caminho);

// Drops every character that is not a digit and reads the rest; nullopt when
// the value leaves the range (an empty text is 0).
std::optional<std::int64_t> InteiroDosDigitos(std::string_view texto, bool sessentaEQuatro);

// The decimal text with "." or "," as the point, where only the last of several
// separators counts; nullopt when it is no number. The value is held as
// currency when it has at most four decimals, else as a floating number.
std::optional<rtl::Variant> DecimalDoTexto(std::string_view texto);

// The decimal as currency; nullopt when it lies beyond the currency range.
std::optional<rtl::Currency> ComoMoeda(const rtl::Variant& valor);

// The number written in characters [posicao, posicao + tamanho) (1-based);
// nullopt when they are missing or not all digits.
std::optional<int> Numero(std::string_view texto, std::size_t posicao, std::size_t tamanho);

// A date and time from its parts; nullopt when any part is missing or the date
// or time does not exist.
std::optional<rtl::TDateTime> DataHora(std::optional<int> ano, std::optional<int> mes, std::optional<int> dia,
                                       std::optional<int> hora = 0, std::optional<int> minuto = 0,
                                       std::optional<int> segundo = 0);
std::optional<rtl::TDateTime> Hora(std::optional<int> hora, std::optional<int> minuto, std::optional<int> segundo);

// Upper case of the ASCII letters only, so that positions stay those of the text.
std::string MaiusculasAscii(std::string_view texto);

}  // namespace nfe::leitura
