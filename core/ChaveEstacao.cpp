/*
 * Turns the station key into a text of four lines (header, iteration count, salt in hex, encrypted
 * key) and back. Both directions build the same cipher through CifraDaSenha from the password, the
 * salt and the count; the last two travel in clear in the file, so the password is all the
 * importer has to supply.
 */
#include "core/ChaveEstacao.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "core/PasswordHash.h"
#include "platform/crypto/CryptoSupport.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

constexpr const char* kCabecalho = "TrumoADM chave da estacao 1";
// Written into each file and read back from it, so a new value here still leaves earlier files
// readable.
constexpr int kIteracoes = 600000;
constexpr std::size_t kSal = 16;

SecretCipher CifraDaSenha(std::string_view senha, const crypto::Bytes& sal, int iteracoes) {
  // Asks for exactly as many bytes as the key has, so the copy below fills it without overrunning.
  const crypto::Bytes derivada = DeriveKeyFromPassword(senha, sal, iteracoes, SecretCipher::Key().size());
  SecretCipher::Key chave{};
  std::copy(derivada.begin(), derivada.end(), chave.begin());
  return SecretCipher(chave);
}

ESecretError ArquivoInvalido() { return ESecretError("o arquivo não é uma chave da estação exportada pelo programa"); }

}  // namespace

std::string ExportarChaveEstacao(const SecretCipher::Key& chave, std::string_view senha) {
  if (senha.empty()) throw std::invalid_argument("A senha do arquivo não pode ser vazia.");
  // A fresh salt for each export makes two files of the same key and password differ.
  const crypto::Bytes sal = crypto::RandomBytes(kSal);
  const std::string cifrada =
      CifraDaSenha(senha, sal, kIteracoes).Encrypt(crypto::HexEncode(crypto::Bytes(chave.begin(), chave.end())));
  return std::string(kCabecalho) + "\n" + std::to_string(kIteracoes) + "\n" + crypto::HexEncode(sal) + "\n" +
         cifrada + "\n";
}

SecretCipher::Key ImportarChaveEstacao(const std::string& conteudo, std::string_view senha) {
  std::istringstream linhas(conteudo);
  std::string cabecalho, iteracoes, salHex, cifrada;
  std::getline(linhas, cabecalho);
  std::getline(linhas, iteracoes);
  std::getline(linhas, salHex);
  std::getline(linhas, cifrada);
  long long n = 0;
  const std::optional<crypto::Bytes> sal = crypto::HexDecode(rtl::Trim(salHex));
  // The count is bounded before it is cast to int and used for the derivation. Trimming each line
  // accepts files saved with Windows line ends.
  if (rtl::Trim(cabecalho) != kCabecalho || !rtl::TryStrToInt(rtl::Trim(iteracoes), n) || n < 1 || n > 100000000 ||
      !sal || !SecretCipher::IsEncrypted(rtl::Trim(cifrada)))
    throw ArquivoInvalido();
  std::string hex;
  try {
    hex = CifraDaSenha(senha, *sal, static_cast<int>(n)).Decrypt(rtl::Trim(cifrada));
  } catch (const ESecretError&) {
    throw ESecretError("a senha não confere com a do arquivo da chave da estação");
  }
  const std::optional<crypto::Bytes> bytes = crypto::HexDecode(hex);
  SecretCipher::Key chave{};
  // The size is checked before copying into the fixed-size key.
  if (!bytes || bytes->size() != chave.size()) throw ArquivoInvalido();
  std::copy(bytes->begin(), bytes->end(), chave.begin());
  return chave;
}

}  // namespace core
