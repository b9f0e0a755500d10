/*
 * Turns a secret into prefixed base64 text and back, with the GCM tag showing on the way back
 * whether key and content match. Encrypt and Decrypt must agree on the byte order and on the two
 * sizes below, since the stored text records neither. The prefix is looked at before any decoding:
 * it separates plain values from encrypted ones, and one kind of key from the other.
 */
#include "platform/crypto/SecretCipher.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/crypto/CryptoSupport.h"

namespace core {

namespace {

// The nonce length OpenSSL assumes for GCM, so neither direction sets it; another length would
// need an extra control call in both.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewContext() {
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw ESecretError("falha ao preparar a cifra");
  return ctx;
}

}  // namespace

bool SecretCipher::IsEncrypted(std::string_view stored) {
  // substr stops at the end of the text, so a value shorter than the prefix just compares unequal.
  return stored.substr(0, kTerminalPrefix.size()) == kTerminalPrefix ||
         stored.substr(0, kStationPrefix.size()) == kStationPrefix;
}

std::string SecretCipher::Encrypt(std::string_view plain) const {
  if (plain.empty()) return {};
  // A new nonce for each call: GCM loses its protection when one repeats under the same key. The
  // same secret therefore encrypts to different text each time.
  crypto::Bytes nonce = crypto::RandomBytes(kNonceBytes);
  CipherContext ctx = NewContext();
  crypto::Bytes out(nonce);
  // GCM ciphertext is as long as the plain text: 8 characters take 12 + 8 + 16 = 36 bytes, or 48
  // in base64.
  out.resize(kNonceBytes + plain.size() + kTagBytes);
  int len = 0;
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), nonce.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out.data() + kNonceBytes, &len,
                        reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1)
    throw ESecretError("falha ao cifrar");
  int total = len;
  // The tag can be fetched only after the final step.
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceBytes + total, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                          out.data() + kNonceBytes + plain.size()) != 1)
    throw ESecretError("falha ao cifrar");
  return prefix_ + crypto::Base64Encode(out);
}

std::string SecretCipher::Decrypt(std::string_view stored) const {
  if (!IsEncrypted(stored)) return std::string(stored);
  if (!IsMine(stored))
    throw ESecretError(prefix_ == kStationPrefix ? "senha cifrada com a chave de um terminal, não com a da estação"
                                                 : "senha cifrada com a chave da estação, não com a deste terminal");
  std::optional<crypto::Bytes> data = crypto::Base64Decode(stored.substr(prefix_.size()));
  // Checked before the unsigned subtraction below, which would wrap around on shorter data.
  if (!data || data->size() < kNonceBytes + kTagBytes)
    throw ESecretError("senha cifrada inválida");
  const std::size_t textBytes = data->size() - kNonceBytes - kTagBytes;
  CipherContext ctx = NewContext();
  std::string plain(textBytes, '\0');
  int len = 0;
  unsigned char* tag = data->data() + kNonceBytes + textBytes;
  bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(),
                               data->data()) == 1 &&
            EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                              data->data() + kNonceBytes, static_cast<int>(textBytes)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1;
  int tail = 0;
  // The final step compares the tag, so it must be set by then. Until it succeeds the text in
  // plain is unverified and must not be returned.
  if (!ok || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len,
                                 &tail) != 1)
    throw ESecretError("senha cifrada não confere com a chave desta instalação");
  return plain;
}

}  // namespace core
