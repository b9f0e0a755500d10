#pragma once
// The payment provider's client as the rest of the program calls it. The
// set-up after the login (Tdm::ConectaGerencianet) configures and authorises
// it; the boleto operations send every request through it.

#include <stdexcept>
#include <string>

namespace core {

// A provider operation before the client was configured (a company without
// credentials): refused, never sent.
class EProvedorNaoConfigurado : public std::runtime_error {
public:
  EProvedorNaoConfigurado()
      : std::runtime_error(
            "a cobrança por boleto não está configurada: informe \"GerenciaNet Client ID\" e \"GerenciaNet "
            "Client Secret\" em Configurações → Empresa, página API's; gravados, valem sem nova entrada no "
            "sistema") {}
};

class IProvedorBoleto {
public:
  virtual ~IProvedorBoleto() = default;

  // The credentials as stored, the environment ("api" or "sandbox") and the
  // name of the settings file in the data folder that may name the
  // provider's addresses.
  virtual void ConfigureService(const std::string& clientId, const std::string& clientSecret,
                                const std::string& ambiente, const std::string& arquivoConfiguracao) = 0;
  virtual bool Configurado() const = 0;

  // Requests an access token: "Connected" when one came, "Fail to connect"
  // otherwise (also when the provider could not be reached).
  virtual std::string GerenciaNetAuthorize() = 0;

  // One operation: its endpoint name ("payOneStep", "detailCharge", ...),
  // its parameters as "name=value" lines each ended by CR LF, and its JSON
  // body (empty: none). Renews the token first when it has expired. Returns
  // the provider's JSON reply, a refusal included. Raises
  // EProvedorNaoConfigurado before ConfigureService and net::ENetError when
  // no answer came.
  virtual std::string GerenciaNetRequest(const std::string& endpoint, const std::string& parametros,
                                         const std::string& corpo) = 0;

  // An https address on the provider's own hosts (a boleto's PDF or link):
  // the only addresses the program hands to the browser.
  virtual bool EnderecoDoProvedor(const std::string& url) const = 0;
};

}  // namespace core
