#pragma once
// The payment provider's settings of a company record (CONTRIBUINTE):
// CLIENTID_GN and CLIENTSECRET_GN are company secrets (SegredosEmpresa.h),
// SANDBOX_GN ("S") picks the provider's test environment. The values
// are never logged or shown.

#include <string>

namespace db {
class TCustomConnection;
}

namespace core {

struct TCredenciaisBoleto {
  std::string ClientId;      // as stored (decrypted), spaces included
  std::string ClientSecret;  // as stored (decrypted), spaces included
  std::string Sandbox;       // SANDBOX_GN

  // Both credentials have something besides blanks.
  bool Configuradas() const;
  // "sandbox" when SANDBOX_GN is exactly "S", "api" otherwise.
  std::string Ambiente() const;
  // "Homologação" or "Produção", by the environment.
  std::string StatusAmbiente() const;
};

// The company's settings (the company with the lowest id when idEmpresa is
// 0; empty settings when there is no such row). Values stored in the clear
// by older versions are read as they are. Raises ESecretError when a value
// cannot be decrypted on this terminal.
TCredenciaisBoleto LerCredenciaisBoleto(db::TCustomConnection& conexao, int idEmpresa);

// Stores the settings on the company row, the credentials encrypted
// (ESecretError: see CifrarSegredoEmpresa).
void GravarCredenciaisBoleto(db::TCustomConnection& conexao, int idEmpresa,
                             const TCredenciaisBoleto& credenciais);

}  // namespace core
