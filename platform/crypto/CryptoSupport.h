#pragma once
// Small OpenSSL helpers shared by the hashing and encryption routines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::crypto {

using Bytes = std::vector<std::uint8_t>;

// Cryptographically strong random bytes; throws when the generator fails.
Bytes RandomBytes(std::size_t count);

std::string Base64Encode(const Bytes& data);
std::optional<Bytes> Base64Decode(std::string_view text);

std::string HexEncode(const Bytes& data);
std::optional<Bytes> HexDecode(std::string_view text);

// The SHA-256 of a file's content in lower-case hex; throws std::runtime_error
// when the file cannot be read.
std::string FileSha256Hex(const std::string& path);

}  // namespace core::crypto
