#pragma once
// The payment provider's client on its HTTPS API: OAuth2 client
// credentials (a bearer token renewed when it expires or is refused), and
// the charge operations by their endpoint names. The provider's addresses
// come from the settings file named at configuration ("config.json" in the
// data folder), else they are the provider's published ones.
//
// Neither the credentials nor the token ever reach a message or a log.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/ProvedorBoleto.h"
#include "platform/net/HttpClient.h"

namespace finance {

class TGerenciaNet : public core::IProvedorBoleto {
public:
  using TRelogio = std::function<std::chrono::steady_clock::time_point()>;

  // `opcoes`: TLS and time-outs of every request. `pastaDados`: where the
  // settings file is read (empty: the data folder). `relogio`: the clock of
  // the token's expiry.
  explicit TGerenciaNet(net::THttpOptions opcoes = {}, std::string pastaDados = {},
                        TRelogio relogio = &std::chrono::steady_clock::now);

  // Raises std::runtime_error when the settings file exists but cannot be
  // used (not JSON, an address that is not https); the client then stays
  // unconfigured.
  void ConfigureService(const std::string& clientId, const std::string& clientSecret, const std::string& ambiente,
                        const std::string& arquivoConfiguracao) override;
  bool Configurado() const override { return configurado_; }

  std::string GerenciaNetAuthorize() override;
  std::string GerenciaNetRequest(const std::string& endpoint, const std::string& parametros,
                                 const std::string& corpo) override;
  bool EnderecoDoProvedor(const std::string& url) const override;

  // The access token must be renewed before the next request.
  bool GerenciaNetTokenExpired() const;
  // The address the requests go to ("https://host[:port]").
  const std::string& UrlBase() const { return urlBase_; }

private:
  bool Autorizar();
  net::THttpResponse Enviar(const std::string& metodo, const std::string& caminho, const std::string& corpo) const;
  void LerConfiguracao(const std::string& arquivo, const std::string& ambiente);

  net::THttpOptions opcoes_;
  std::string pastaDados_;
  TRelogio relogio_;
  bool configurado_ = false;
  std::string clientId_, clientSecret_;
  std::string urlBase_;
  std::vector<std::string> hostsBoleto_;
  std::string token_;
  std::chrono::steady_clock::time_point validade_{};
};

}  // namespace finance
