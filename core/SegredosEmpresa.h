#pragma once
// The secret columns of the company record (CONTRIBUINTE): the certificate
// password, the CSC token, the e-mail password, the PIX and payment-provider
// ids, secrets and keys, and the PicPay token. They are stored encrypted
// under the station key (InstallationSettings::StationCipher), which every
// terminal of the station holds and the database does not, so any terminal
// reads what another one saved. They are never shown unmasked, never
// written in the clear to the audit trail or a log, and decrypted only by
// the code that uses them. Values of older versions are still read: in the
// clear as they are, and those encrypted under the terminal's own key
// ("enc1:") on the terminal that saved them; each is stored under the
// station key at its next save.

#include <string>
#include <string_view>
#include <vector>

namespace db {
class TCustomConnection;
class TDataSet;
}

namespace core {

// The columns, in the order of the company screen's pages.
const std::vector<std::string>& SegredosEmpresa();
bool EhSegredoEmpresa(std::string_view coluna);

// The stored form of a value typed for a secret column (empty stays empty).
// The station key is checked first against the secrets the company table
// holds: a terminal without one makes it while no secret is stored under a
// station key; otherwise, and when its key does not read them, ESecretError
// says how to take the station's key. Raises db::EDatabaseError when the
// encrypted text would not fit the column.
std::string CifrarSegredoEmpresa(db::TCustomConnection& conexao, const std::string& coluna,
                                 const std::string& valor);

// Whether this terminal's station key is ready for the database: empty when
// it is; otherwise what to do to take it. `criar`: the terminal that set the
// database up makes the key when it has none and the company table holds no
// secret under a station key yet.
std::string PrepararChaveEstacao(db::TCustomConnection& conexao, bool criar);

// The plain value of a stored secret. Raises ESecretError, saying what to
// do, when this terminal cannot read it.
std::string DecifrarSegredoEmpresa(const std::string& guardado);

// The value of a secret column of the dataset's current company row.
std::string LerSegredoEmpresa(const db::TDataSet& empresa, const std::string& coluna);

}  // namespace core
