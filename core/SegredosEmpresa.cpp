/*
 * Encrypts, checks and decrypts the secret columns of the company table. Writing goes through
 * CifraDaEstacao, which first tries the terminal's station key on the secrets already stored and
 * makes a key only when there are none; reading picks the cipher by the value's prefix and never
 * makes a key. The column list in SegredosEmpresa drives both the query that collects the stored
 * secrets and the test of a column name. A missing or different key surfaces as ESecretError,
 * whose text tells the user how to bring the right one.
 */
#include "core/SegredosEmpresa.h"

#include <algorithm>

#include "core/InstallationSettings.h"
#include "platform/db/CustomConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

// Every secret column is VARCHAR(500) (schema 0001 and 0150).
constexpr std::size_t kLarguraColuna = 500;

constexpr const char* kTrazerChave =
    " Traga a chave de um terminal que já a tem: nele, \"trumoadm --export-station-key <arquivo>\"; "
    "neste, \"trumoadm --import-station-key <arquivo>\" (veja \"Several terminals on a PostgreSQL server\" no "
    "README).";

std::string SemChave() {
  return std::string("este terminal ainda não tem a chave da estação, com que os segredos da empresa foram "
                     "cifrados.") + kTrazerChave;
}

std::string ChaveDiferente() {
  return std::string("a chave da estação deste terminal não é a dos segredos gravados nesta base de dados.") +
         kTrazerChave;
}

// Every value of the company table stored under a station key.
std::vector<std::string> SegredosDaEstacao(db::TCustomConnection& conexao) {
  std::string colunas;
  for (const std::string& c : SegredosEmpresa()) colunas += (colunas.empty() ? "" : ", ") + c;
  db::TQuery empresas(conexao, "sqlSegredosEmpresa");
  empresas.SetSQL("SELECT " + colunas + " FROM CONTRIBUINTE");
  empresas.Open();
  std::vector<std::string> valores;
  for (empresas.First(); !empresas.Eof(); empresas.Next())
    for (const std::string& c : SegredosEmpresa()) {
      const std::string valor = empresas.FieldByName(c).AsString();
      // True only when the value starts with the station prefix; plain values and those under a
      // terminal's own key say nothing about the station key and are left out.
      if (valor.rfind(SecretCipher::kStationPrefix, 0) == 0) valores.push_back(valor);
    }
  return valores;
}

// The station's cipher, made here (`criar`) when the database has no secret
// under a station key yet; refused when the terminal's key would not match
// theirs.
SecretCipher CifraDaEstacao(db::TCustomConnection& conexao, bool criar = true) {
  InstallationSettings& instalacao = InstallationSettings::Current();
  const std::vector<std::string> gravados = SegredosDaEstacao(conexao);
  const std::optional<SecretCipher> cifra = instalacao.StationCipher();
  if (!cifra) {
    // A new key made beside existing station secrets could not read them, and the other terminals
    // could not read what this one saves.
    if (!gravados.empty() || !criar) throw ESecretError(SemChave());
    return instalacao.CreateStationKey();
  }
  for (const std::string& valor : gravados) {
    try {
      // The plain text is discarded: the call serves to raise ESecretError on a value this key
      // cannot open, and one such value refuses the key.
      cifra->Decrypt(valor);
    } catch (const ESecretError&) {
      throw ESecretError(ChaveDiferente());
    }
  }
  return *cifra;
}

}  // namespace

const std::vector<std::string>& SegredosEmpresa() {
  static const std::vector<std::string> colunas = {
      "EMAIL_SENHA",   "CERTIFICADO_ID_TOKEN", "CERTIFICADO_SENHA", "TOKEN_PICPAY",    "PIX_CLIENTID",
      "PIX_CLIENTSECRET", "PIX_APP_DEVKEY",    "CLIENTID_GN",       "CLIENTSECRET_GN", "ACCESSKEY_SHIPAY",
      "SECRETKEY_SHIPAY"};
  return colunas;
}

bool EhSegredoEmpresa(std::string_view coluna) {
  const auto& colunas = SegredosEmpresa();
  return std::any_of(colunas.begin(), colunas.end(), [&](const std::string& c) { return rtl::SameText(c, coluna); });
}

std::string CifrarSegredoEmpresa(db::TCustomConnection& conexao, const std::string& coluna,
                                 const std::string& valor) {
  // Returned before the key check, so a secret can be cleared on a terminal that has no station
  // key.
  if (valor.empty()) return {};
  const std::string cifrado = CifraDaEstacao(conexao).Encrypt(valor);
  // A cut ciphertext could never be read back: refuse rather than store it.
  if (cifrado.size() > kLarguraColuna) throw db::EDatabaseError("O valor de " + coluna + " é longo demais");
  return cifrado;
}

std::string PrepararChaveEstacao(db::TCustomConnection& conexao, bool criar) {
  try {
    // Only ESecretError becomes text; a database error from the query passes on to the caller.
    CifraDaEstacao(conexao, criar);
    return {};
  } catch (const ESecretError& e) {
    return e.what();
  }
}

std::string DecifrarSegredoEmpresa(const std::string& guardado) {
  const InstallationSettings& instalacao = InstallationSettings::Current();
  if (guardado.rfind(SecretCipher::kStationPrefix, 0) != 0) {
    // Plain, or under the key of the terminal that saved it.
    try {
      return instalacao.ProfileCipher().Decrypt(guardado);
    } catch (const ESecretError&) {
      throw ESecretError(
          "senha cifrada por outro terminal, com a chave dele: informe-a de novo em Configurações → Empresa "
          "(gravada de novo, vale em todos os terminais)");
    }
  }
  const std::optional<SecretCipher> cifra = instalacao.StationCipher();
  // No key is made here: a fresh one could not open a value encrypted under another.
  if (!cifra) throw ESecretError(SemChave());
  try {
    return cifra->Decrypt(guardado);
  } catch (const ESecretError&) {
    throw ESecretError(ChaveDiferente());
  }
}

std::string LerSegredoEmpresa(const db::TDataSet& empresa, const std::string& coluna) {
  const db::TField* campo = empresa.FindField(coluna);
  // A column absent from the dataset, or a dataset without rows, reads as an empty secret instead
  // of raising an error.
  if (!campo || empresa.IsEmpty()) return {};
  return DecifrarSegredoEmpresa(campo->AsString());
}

}  // namespace core
