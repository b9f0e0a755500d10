#pragma once
// Encryption of the secrets kept in files and in the database (the
// connection passwords of the company profiles, the company's secrets):
// AES-256-GCM. The stored form is a prefix naming the key, "enc1:" for a
// terminal's own key or "enc2:" for the key the terminals of a station
// share, then base64(nonce | ciphertext | tag).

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

  static constexpr std::string_view kTerminalPrefix = "enc1:";
  static constexpr std::string_view kStationPrefix = "enc2:";

  explicit SecretCipher(const Key& key, std::string_view prefix = kTerminalPrefix) : key_(key), prefix_(prefix) {}

  // An empty secret stays empty: there is nothing to hide.
  std::string Encrypt(std::string_view plain) const;

  // Values without a prefix are plain values of older files and come back as
  // they are; a value of another prefix, or one that fails to decrypt, raises
  // ESecretError.
  std::string Decrypt(std::string_view stored) const;

  // Whether the value is stored encrypted, under either key.
  static bool IsEncrypted(std::string_view stored);
  // Whether it is encrypted under a key of this cipher's kind.
  bool IsMine(std::string_view stored) const { return stored.substr(0, prefix_.size()) == prefix_; }

private:
  Key key_;
  std::string prefix_;
};

}  // namespace core
