#pragma once
// Windows-1252, the single-byte code page of the fiscal files: conversions from
// and to the program's UTF-8 text.

#include <string>
#include <string_view>

namespace nfe {

// The Windows-1252 byte of a Unicode code point; '?' when the code page lacks it.
unsigned char CodePointParaCp1252(char32_t codePoint);
char32_t Cp1252ParaCodePoint(unsigned char byte);

// UTF-8 to Windows-1252 bytes (missing characters become '?', malformed UTF-8
// bytes are taken as Windows-1252 bytes) and back.
std::string Utf8ParaCp1252(std::string_view utf8);
std::string Cp1252ParaUtf8(std::string_view bytes);

// Appends the UTF-8 form of a code point.
void AcrescentarUtf8(std::string& destino, char32_t codePoint);

// Decodes the code point at `pos` and advances `pos`; a malformed sequence
// yields its first byte read as Windows-1252.
char32_t LerCodePoint(std::string_view texto, std::size_t& pos);

}  // namespace nfe
