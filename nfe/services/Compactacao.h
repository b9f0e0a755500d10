#pragma once
// gzip (RFC 1952) of the payloads the NF-e services exchange: the zipped
// authorisation batch going out, the distributed documents coming in. What
// comes in is expanded only up to a limit, so that a small payload cannot
// swell into a huge one.

#include <cstddef>
#include <string>
#include <string_view>

namespace nfe {

// Default compression level, modification time 0, operating system 255.
std::string ComprimirGzip(std::string_view dados);
// Raises EFiscDFeException for data that is not gzip, is cut short, or
// expands beyond `limite` bytes.
std::string DescomprimirGzip(std::string_view dados, std::size_t limite);

// Base64 without line breaks; the decoder ignores blanks and line breaks and
// raises EFiscDFeException for any other character out of the alphabet.
std::string CodificarBase64(std::string_view dados);
std::string DecodificarBase64(std::string_view texto);

}  // namespace nfe
