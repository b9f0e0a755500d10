#include "core/SegredosEmpresa.h"

#include <algorithm>

#include "core/InstallationSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

// Every secret column is VARCHAR(500) (schema 0001 and 0150).
constexpr std::size_t kLarguraColuna = 500;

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

std::string CifrarSegredoEmpresa(const std::string& coluna, const std::string& valor) {
  const std::string cifrado = InstallationSettings::Current().ProfileCipher().Encrypt(valor);
  // A cut ciphertext could never be read back: refuse rather than store it.
  if (cifrado.size() > kLarguraColuna) throw db::EDatabaseError("O valor de " + coluna + " é longo demais");
  return cifrado;
}

std::string LerSegredoEmpresa(const db::TDataSet& empresa, const std::string& coluna) {
  const db::TField* campo = empresa.FindField(coluna);
  if (!campo || empresa.IsEmpty()) return {};
  return InstallationSettings::Current().ProfileCipher().Decrypt(campo->AsString());
}

}  // namespace core
