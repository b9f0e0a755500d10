#pragma once
// The provider's stand-in with a client configured for it: a data folder
// whose config.json names the stand-in, a client trusting its certificate,
// and a clock the tests move.

#include <chrono>
#include <memory>

#include "finance/provider/GerenciaNet.h"
#include "tests/TestSupport.h"
#include "tests/provedor/ServidorProvedor.h"

namespace finance_test {

inline constexpr const char* kClientId = "Client_Id_4e1b7f";
inline constexpr const char* kClientSecret = "Client_Secret_9a2c5d";

struct TRelogioTeste {
  std::chrono::steady_clock::time_point agora = std::chrono::steady_clock::now();
  void Avancar(std::chrono::seconds s) { agora += s; }
};

class TProvedorTeste {
public:
  TProvedorTeste() {
    servidor.EscreverConfiguracao(pasta.Path().string());
    net::THttpOptions opcoes;
    opcoes.Tls.CaFile = servidor.ArquivoCa();
    cliente = std::make_unique<finance::TGerenciaNet>(opcoes, pasta.Path().string(),
                                                      [this] { return relogio.agora; });
  }
  // Configured with the right credentials (or others) and authorised.
  void Conectar(const std::string& segredo = kClientSecret) {
    cliente->ConfigureService(kClientId, segredo, "sandbox", "config.json");
    cliente->GerenciaNetAuthorize();
  }

  testing_support::TempDir pasta;
  testing_provedor::ServidorProvedor servidor{kClientId, kClientSecret};
  TRelogioTeste relogio;
  std::unique_ptr<finance::TGerenciaNet> cliente;
};

}  // namespace finance_test
