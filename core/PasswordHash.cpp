/*
 * Turns passwords into self-describing salted hashes and checks them again. Hashing and checking
 * share one derivation, and the stored text carries the scheme, iteration count and salt that a
 * check needs to repeat it. The same derivation also yields raw keys for callers that supply their
 * own salt.
 */
#include "core/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

#include "platform/crypto/CryptoSupport.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

crypto::Bytes Derive(std::string_view password, const crypto::Bytes& salt, int iterations,
                     std::size_t length) {
  crypto::Bytes out(length);
  // OpenSSL returns 1 on success; any other result raises, so an unfilled buffer is never used as
  // a hash or key.
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(length), out.data()) != 1)
    throw std::runtime_error("falha ao calcular o hash da senha");
  return out;
}

}  // namespace

std::vector<std::uint8_t> DeriveKeyFromPassword(std::string_view password, const std::vector<std::uint8_t>& salt,
                                                int iterations, std::size_t length) {
  if (iterations < 1) throw std::invalid_argument("iterations");
  return Derive(password, salt, iterations, length);
}

std::string HashPassword(std::string_view password, int iterations) {
  if (iterations < 1) throw std::invalid_argument("iterations");
  crypto::Bytes salt = crypto::RandomBytes(kSaltBytes);
  crypto::Bytes hash = Derive(password, salt, iterations, kHashBytes);
  // Base64 never contains "$", so splitting on it gives back exactly these four parts.
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" +
         crypto::Base64Encode(salt) + "$" + crypto::Base64Encode(hash);
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  std::vector<std::string> parts = rtl::Split(stored, '$');
  // At most nine digits keeps the count within int: 999999999 fits, so stoi below cannot overflow.
  if (parts.size() != 4 || parts[0] != kScheme || !rtl::IsAllDigits(parts[1]) ||
      parts[1].size() > 9)
    return false;
  int iterations = std::stoi(parts[1]);
  std::optional<crypto::Bytes> salt = crypto::Base64Decode(parts[2]);
  std::optional<crypto::Bytes> expected = crypto::Base64Decode(parts[3]);
  // An empty expected hash is refused because comparing zero bytes would succeed for every
  // password.
  if (iterations < 1 || !salt || !expected || expected->empty()) return false;
  // Count and length come from the stored text, so hashes made with another iteration count still
  // verify after the default changes.
  crypto::Bytes actual = Derive(password, *salt, iterations, expected->size());
  return CRYPTO_memcmp(actual.data(), expected->data(), expected->size()) == 0;
}

}  // namespace core
