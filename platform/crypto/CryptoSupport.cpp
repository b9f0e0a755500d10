/*
 * Wraps OpenSSL's random generator, base64 and SHA-256 in functions on Bytes and strings, and does
 * the hex conversion by hand. No function keeps state between calls. Malformed text makes the
 * decoders return nullopt, so the caller chooses the error, while a failing generator or an
 * unreadable file throws. FileSha256Hex passes its digest through HexEncode.
 */
#include "platform/crypto/CryptoSupport.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace core::crypto {

Bytes RandomBytes(std::size_t count) {
  Bytes out(count);
  if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1)
    throw std::runtime_error("gerador de números aleatórios indisponível");
  return out;
}

std::string Base64Encode(const Bytes& data) {
  // Four characters for each group of 3 bytes begun: 4 bytes give 4 * (6 / 3) = 8. The NUL that
  // EVP_EncodeBlock adds falls on the string's own terminator.
  std::string out(4 * ((data.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                          static_cast<int>(data.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out(3 * (text.size() / 4));
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as data; drop it.
  std::size_t padding = 0;
  // "TQ==" decodes to 3 bytes with two '=' at the end, so 1 byte is kept.
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

std::string HexEncode(const Bytes& data) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (std::uint8_t b : data) {
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

std::optional<Bytes> HexDecode(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  Bytes out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "4a" gives 4 * 16 + 10 = 74.
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

std::string FileSha256Hex(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("não foi possível ler " + path);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 indisponível");
  char buffer[65536];
  // The last read comes up short and fails, but gcount still tells how much arrived: 70000 bytes
  // are hashed as 65536 and then 4464.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
    EVP_DigestUpdate(ctx.get(), buffer, static_cast<std::size_t>(file.gcount()));
  if (file.bad()) throw std::runtime_error("não foi possível ler " + path);
  // Room for the largest digest OpenSSL has; SHA-256 fills 32 bytes, hence 64 hex digits.
  Bytes digest(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx.get(), digest.data(), &size);
  digest.resize(size);
  return HexEncode(digest);
}

}  // namespace core::crypto
