#pragma once
// Encryption of the secrets kept in files (the connection passwords of the
// company profiles): AES-256-GCM under a key of the installation. The stored
// form is "enc1:" + base64(nonce | ciphertext | tag).

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

class ESecretError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class SecretCipher {
public:
  using Key = std::array<std::uint8_t, 32>;

  explicit SecretCipher(const Key& key) : key_(key) {}

  // An empty secret stays empty: there is nothing to hide.
  std::string Encrypt(std::string_view plain) const;

  // Values without the prefix are plain values of older files and come back as
  // they are; a prefixed value that fails to decrypt raises ESecretError.
  std::string Decrypt(std::string_view stored) const;

  static bool IsEncrypted(std::string_view stored);

private:
  Key key_;
};

}  // namespace core
