#pragma once
// The payment provider's charge API on https://localhost, for the tests of
// the provider client, the boleto operations and the receivables screen. It
// speaks the provider's protocol (OAuth2 client credentials, then bearer
// tokens) and checks what it receives as the real service does: the
// client's credentials, the token, the JSON body's shape and members, and
// amounts in integer cents. A request that fails a check is refused with
// the provider's error reply and recorded in Problemas().
//
//   ServidorProvedor provedor("Client_Id_teste", "Client_Secret_teste");
//   provedor.EscreverConfiguracao(pastaDados);   // config.json naming it
//   opcoes.Tls.CaFile = provedor.ArquivoCa();
//   ...
//   provedor.Pagar(id, 2990, "2025-03-10");

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/TestSupport.h"

namespace httplib {
class SSLServer;
}

namespace testing_provedor {

struct TCobranca {
  long long Id = 0;
  std::string Status;          // "waiting" when created
  long long ValorCentavos = 0;
  std::string Vencimento;      // yyyy-mm-dd
  nlohmann::ordered_json Corpo;  // the one-step body as received
  long long PagoCentavos = 0;  // set by Pagar
  std::string PagoEm;
  std::vector<std::string> Reenvios;  // e-mails the boleto was sent to again
};

struct TRequisicao {
  std::string Metodo, Caminho, Autorizacao, Corpo;
};

class ServidorProvedor {
public:
  ServidorProvedor(std::string clientId, std::string clientSecret);
  ~ServidorProvedor();

  // https://localhost:<port>
  std::string Url() const;
  // The PEM file of the server's self-signed certificate.
  std::string ArquivoCa() const;
  // Writes <pasta>/config.json naming this server for both environments and
  // its host as the boletos' host.
  void EscreverConfiguracao(const std::string& pasta) const;

  // Every token issued so far is refused from now on (HTTP 401).
  void ExpirarTokens();
  // The charge's status word, as a later detail reply gives it.
  void DefinirStatus(long long id, const std::string& status);
  // The charge was paid: status "paid" (or the word given) with the value and date.
  void Pagar(long long id, long long centavos, const std::string& data, const std::string& status = "paid");
  // The next charge operation (not the authorisation) is refused with this
  // HTTP status and reply.
  void RecusarProxima(int status, nlohmann::json resposta);

  int Autorizacoes() const { return autorizacoes_; }
  int TokensRecusados() const { return tokensRecusados_; }
  std::vector<TRequisicao> Requisicoes() const;
  std::vector<std::string> Problemas() const;
  // Nothing when no charge has that id.
  std::optional<TCobranca> Cobranca(long long id) const;
  long long UltimaCobranca() const { return proximoId_ - 1; }

private:
  struct TRecusa {
    int Status = 0;
    nlohmann::json Resposta;
  };
  void Rotas();
  void Registrar(const std::string& metodo, const std::string& caminho, const std::string& autorizacao,
                 const std::string& corpo);
  void Problema(const std::string& texto);

  testing_support::TempDir pasta_;
  std::string clientId_, clientSecret_, arquivoCa_;
  std::unique_ptr<httplib::SSLServer> servidor_;
  std::thread thread_;
  int porta_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, bool> tokens_;  // token -> still valid
  std::map<long long, TCobranca> cobrancas_;
  std::vector<TRequisicao> requisicoes_;
  std::vector<std::string> problemas_;
  std::vector<TRecusa> recusas_;
  long long proximoId_ = 1001;
  std::atomic<int> autorizacoes_{0}, tokensRecusados_{0};
};

}  // namespace testing_provedor
