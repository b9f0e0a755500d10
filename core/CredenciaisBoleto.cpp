/*
 * Loads and stores one company's boleto credentials, decrypting the two secrets after the SELECT
 * and encrypting them before the UPDATE. Reading and writing resolve the company id through the
 * same helper, so an id of 0 reaches the same row both ways while the set of companies is
 * unchanged.
 */
#include "core/CredenciaisBoleto.h"

#include "core/SegredosEmpresa.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"

namespace core {

bool TCredenciaisBoleto::Configuradas() const {
  // Trimming serves this test only; the fields keep their blanks.
  return !rtl::Trim(ClientId).empty() && !rtl::Trim(ClientSecret).empty();
}

std::string TCredenciaisBoleto::Ambiente() const { return Sandbox == "S" ? "sandbox" : "api"; }

std::string TCredenciaisBoleto::StatusAmbiente() const {
  return Sandbox == "S" ? "Homologação" : "Produção";
}

namespace {

// Negative ids fall back to the lowest company too; with no companies MIN is null and the result
// is 0.
int Empresa(db::TCustomConnection& conexao, int idEmpresa) {
  if (idEmpresa > 0) return idEmpresa;
  const rtl::Variant menor = conexao.StatementConnection().ExecScalar("SELECT MIN(ID) FROM CONTRIBUINTE");
  return menor.IsNull() ? 0 : static_cast<int>(menor.AsInteger());
}

}  // namespace

TCredenciaisBoleto LerCredenciaisBoleto(db::TCustomConnection& conexao, int idEmpresa) {
  db::TQuery empresa(conexao, "sqlCredenciaisBoleto");
  empresa.SetSQL("SELECT CLIENTID_GN, CLIENTSECRET_GN, SANDBOX_GN FROM CONTRIBUINTE WHERE ID = :ID");
  empresa.ParamByName("ID").SetAsInteger(Empresa(conexao, idEmpresa));
  empresa.Open();
  TCredenciaisBoleto lidas;
  // Returns before any decryption; the empty Sandbox then reads as "api" and "Produção".
  if (empresa.IsEmpty()) return lidas;
  lidas.ClientId = DecifrarSegredoEmpresa(empresa.FieldByName("CLIENTID_GN").AsString());
  lidas.ClientSecret = DecifrarSegredoEmpresa(empresa.FieldByName("CLIENTSECRET_GN").AsString());
  lidas.Sandbox = empresa.FieldByName("SANDBOX_GN").AsString();
  return lidas;
}

void GravarCredenciaisBoleto(db::TCustomConnection& conexao, int idEmpresa,
                             const TCredenciaisBoleto& credenciais) {
  // Both secrets are encrypted before the UPDATE runs, so an exception there leaves the three
  // columns unwritten.
  const db::TParamValues valores = {
      {"ID", Empresa(conexao, idEmpresa)},
      {"CLIENTID_GN", CifrarSegredoEmpresa(conexao, "CLIENTID_GN", credenciais.ClientId)},
      {"CLIENTSECRET_GN", CifrarSegredoEmpresa(conexao, "CLIENTSECRET_GN", credenciais.ClientSecret)},
                                     {"SANDBOX_GN", credenciais.Sandbox}};
  conexao.StatementConnection().ExecSQL(
      "UPDATE CONTRIBUINTE SET CLIENTID_GN = :CLIENTID_GN, CLIENTSECRET_GN = :CLIENTSECRET_GN, "
      "SANDBOX_GN = :SANDBOX_GN WHERE ID = :ID",
      valores);
}

}  // namespace core
