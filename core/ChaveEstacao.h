#pragma once
// The station key carried from a terminal that has it to one that joins the
// station: a small file, the key encrypted under a password chosen when the
// file is written (PBKDF2-HMAC-SHA256, AES-256-GCM), so a copy of the file
// alone does not give the key away.

#include <string>
#include <string_view>

#include "platform/crypto/SecretCipher.h"

namespace core {

// The file's text for the key; an empty password raises std::invalid_argument.
std::string ExportarChaveEstacao(const SecretCipher::Key& chave, std::string_view senha);

// The key of a file written by ExportarChaveEstacao. Raises ESecretError for
// a wrong password or a file that is not such a file.
SecretCipher::Key ImportarChaveEstacao(const std::string& conteudo, std::string_view senha);

}  // namespace core
