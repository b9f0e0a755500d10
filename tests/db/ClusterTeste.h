#pragma once
// A throwaway PostgreSQL cluster of one test (scripts/pg-cluster), for what
// the shared cluster of TRUMO_TEST_PG must not go through: a server stopped,
// restarted, frozen, or serving TLS with a certificate of the test. Stopped
// when the object goes; a frozen cluster is let go first.

#include <string>

#include "platform/db/ConnectionParams.h"
#include "tests/TestSupport.h"

namespace testing_support {

class TClusterTeste {
public:
  // Started on a free loopback port; with TLS when a certificate and its key
  // (PEM files) are given. Raises std::runtime_error when it does not start.
  explicit TClusterTeste(const std::string& certificado = {}, const std::string& chave = {});
  ~TClusterTeste();
  TClusterTeste(const TClusterTeste&) = delete;
  TClusterTeste& operator=(const TClusterTeste&) = delete;

  // The superuser's connection to the database "postgres".
  const db::ConnectionParams& Params() const { return params_; }

  void Parar();        // pg_ctl stop -m fast
  void Reiniciar();    // started again on its port, with its data
  void Congelar();     // every process of the cluster stopped (SIGSTOP)
  void Descongelar();  // and let go on (SIGCONT)
  // Another certificate for the TLS cluster, read by the server at once.
  void TrocarCertificado(const std::string& certificado, const std::string& chave);

private:
  void Rodar(const std::string& acao, const std::string& argumentos = {});

  TempDir pasta_;
  db::ConnectionParams params_;
};

}  // namespace testing_support
