/*
 * Drives a PostgreSQL cluster through the pg-cluster script, one shell command per action, with
 * the cluster's own temporary folder as the argument that identifies it. Rodar runs them all and
 * throws when the script fails.
 */
#include "tests/db/ClusterTeste.h"

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

namespace {

std::string Citado(const std::string& texto) { return "'" + texto + "'"; }

}  // namespace

TClusterTeste::TClusterTeste(const std::string& certificado, const std::string& chave) {
  Rodar("start", certificado.empty() ? std::string() : Citado(certificado) + " " + Citado(chave));
  // The folder is new, so conninfo exists only once the start has succeeded; the order matters.
  params_ = db::ConnectionParams::FromPostgresConnInfo(ReadFile(pasta_.Path() / "conninfo"));
}

TClusterTeste::~TClusterTeste() {
  // Stops the server before pasta_ is destroyed and its folder removed. Exceptions must not leave
  // a destructor.
  try {
    Rodar("stop");
  } catch (const std::exception&) {
    // Nothing more can be done for it here.
  }
}

void TClusterTeste::Rodar(const std::string& acao, const std::string& argumentos) {
  const std::string comando = Citado((SourceDir() / "scripts/pg-cluster").string()) + " " + acao + " " +
                              Citado(pasta_.Path().string()) + " " + argumentos + " >/dev/null";
  if (std::system(comando.c_str()) != 0) throw std::runtime_error("pg-cluster " + acao + " falhou");
}

void TClusterTeste::Parar() { Rodar("stop"); }
void TClusterTeste::Reiniciar() { Rodar("restart"); }
void TClusterTeste::Congelar() { Rodar("freeze"); }
void TClusterTeste::Descongelar() { Rodar("thaw"); }

void TClusterTeste::TrocarCertificado(const std::string& certificado, const std::string& chave) {
  Rodar("tls", Citado(certificado) + " " + Citado(chave));
}

}  // namespace testing_support
