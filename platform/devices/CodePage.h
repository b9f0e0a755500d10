#pragma once
// The 8-bit code pages of receipt printers and the conversion of the program's
// UTF-8 text into them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devices {

// CP850 is the default: the page most Brazilian ESC/POS printers start in, and it
// holds every Portuguese letter plus "ª" and "º".
enum class TPosPaginaCodigo { pc437, pc850, pc858, pc860, pc1252 };

inline constexpr TPosPaginaCodigo kPaginaCodigoPadrao = TPosPaginaCodigo::pc850;

// The number that ESC t selects the page with.
std::uint8_t EscPosNumeroPagina(TPosPaginaCodigo pagina);

// "CP850", "850", "pc850" (any case) → the page; throws std::invalid_argument
// naming the accepted values for anything else.
TPosPaginaCodigo PaginaCodigoDeTexto(std::string_view texto);
std::string NomePaginaCodigo(TPosPaginaCodigo pagina);

// UTF-8 to the page's bytes. A character the page lacks becomes its plain
// letter when it has one ("ã" → "a" on CP437), else '?'. Bytes that are not
// valid UTF-8 are read as Latin-1.
std::string CodificarTexto(std::string_view utf8, TPosPaginaCodigo pagina);

// Decodes the code point at `pos` and advances `pos` (malformed input: one byte, as Latin-1).
char32_t LerCodePoint(std::string_view texto, std::size_t& pos);

}  // namespace devices
