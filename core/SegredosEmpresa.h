#pragma once
// The secret columns of the company record (CONTRIBUINTE): the certificate
// password, the CSC token, the e-mail password, the PIX and payment-provider
// ids, secrets and keys, and the PicPay token. They are stored encrypted
// under the installation's key (SecretCipher, as the profile secrets), never
// shown unmasked, never written in the clear to the audit trail or a log, and
// decrypted only by the code that uses them. Values stored in the clear by
// older versions are read as they are and encrypted at their next save.

#include <string>
#include <string_view>
#include <vector>

namespace db {
class TDataSet;
}

namespace core {

// The columns, in the order of the company screen's pages.
const std::vector<std::string>& SegredosEmpresa();
bool EhSegredoEmpresa(std::string_view coluna);

// The stored form of a value typed for a secret column (empty stays empty).
// Raises db::EDatabaseError when the encrypted text would not fit the column.
std::string CifrarSegredoEmpresa(const std::string& coluna, const std::string& valor);

// The value of a secret column of the dataset's current company row.
// Raises ESecretError when it cannot be decrypted with this installation's key.
std::string LerSegredoEmpresa(const db::TDataSet& empresa, const std::string& coluna);

}  // namespace core
