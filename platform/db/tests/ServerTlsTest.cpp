// A profile that names the certificate authority of its PostgreSQL server:
// the connection is encrypted and made only with the server whose
// certificate that authority issued for the name the profile gives; any
// other server is refused with a Portuguese text naming the server and the
// file, the engine's reason kept for the log. A profile that names none
// connects as before (encrypted when the server offers it, unverified).
// On a throwaway cluster serving certificates made by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "tests/certificados/CertificadosTeste.h"
#include "tests/db/ClusterTeste.h"

namespace {

bool TemTrecho(const std::string& texto, const std::string& trecho) { return texto.find(trecho) != std::string::npos; }

bool Cifrada(db::TConnection& conexao) {
  return conexao.ExecScalar("SELECT CASE WHEN ssl THEN 1 ELSE 0 END FROM pg_stat_ssl WHERE pid = pg_backend_pid()")
             .AsInteger() == 1;
}

db::ConnectionParams Verificada(db::ConnectionParams params, const std::string& host, const std::string& ca) {
  params.Host = host;
  params.ServerCAFile = ca;
  return params;
}

// The error of opening that connection, which must be refused.
db::EDatabaseError Recusa(const db::ConnectionParams& params) {
  db::TConnection conexao(params);
  try {
    conexao.Open();
  } catch (const db::EDatabaseError& e) {
    EXPECT_FALSE(conexao.Connected());
    return e;
  }
  ADD_FAILURE() << "connected to " << params.Description();
  return db::EDatabaseError("");
}

TEST(ServerTls, AProfileThatNamesTheAuthorityTalksOnlyToTheServerItIssued) {
  const char* compartilhado = std::getenv("TRUMO_TEST_PG");
  if (!compartilhado || !*compartilhado) GTEST_SKIP() << "a PostgreSQL test (TRUMO_TEST_PG)";
  const testing_support::TCadeiaTeste& servidor = testing_support::ServidorTeste();
  testing_support::TClusterTeste cluster(servidor.ArquivoCertPem, servidor.ArquivoKeyPem);

  for (const char* host : {"127.0.0.1", "localhost"}) {
    db::TConnection conexao(Verificada(cluster.Params(), host, servidor.ArquivoCaPem));
    conexao.Open();
    EXPECT_TRUE(Cifrada(conexao)) << host;
  }

  struct TCaso {
    const char* Nome;
    db::ConnectionParams Params;
    const char* Diz;
    const char* Motor;  // part of libpq's reason
  };
  const std::string outraAc = testing_support::OutraCadeiaTeste().ArquivoCaPem;
  const std::string semArquivo = servidor.PastaArquivos + "/nao-existe-ca.pem";
  const TCaso recusados[] = {
      {"a certificate of another authority", Verificada(cluster.Params(), "127.0.0.1", outraAc),
       "não apresentou um certificado válido para esse nome", "certificate verify failed"},
      {"an authority file that is not there", Verificada(cluster.Params(), "127.0.0.1", semArquivo),
       "não pôde ser lido", "root certificate file"},
      {"a server without TLS",
       Verificada(db::ConnectionParams::FromPostgresConnInfo(compartilhado), "127.0.0.1", servidor.ArquivoCaPem),
       "não aceita conexões cifradas (TLS)", "does not support SSL"},
  };
  for (const TCaso& caso : recusados) {
    const db::EDatabaseError e = Recusa(caso.Params);
    EXPECT_TRUE(TemTrecho(e.what(), caso.Diz)) << caso.Nome << ": " << e.what();
    EXPECT_TRUE(TemTrecho(e.EngineText(), caso.Motor)) << caso.Nome << ": " << e.EngineText();
    EXPECT_FALSE(TemTrecho(e.what(), e.EngineText())) << caso.Nome;
  }
  const db::EDatabaseError outra = Recusa(recusados[0].Params);
  EXPECT_TRUE(TemTrecho(outra.what(), "O servidor da base de dados 127.0.0.1")) << outra.what();
  EXPECT_TRUE(TemTrecho(outra.what(), "(" + outraAc + ")")) << outra.what();
  EXPECT_TRUE(TemTrecho(Recusa(recusados[1].Params).what(), "(" + semArquivo + ")"));

  // The server now shows a certificate of the right authority for another
  // name: the profile's server is not that one.
  const testing_support::TCadeiaTeste& outroNome = testing_support::ServidorOutroNome();
  cluster.TrocarCertificado(outroNome.ArquivoCertPem, outroNome.ArquivoKeyPem);
  const db::EDatabaseError nome = Recusa(Verificada(cluster.Params(), "127.0.0.1", servidor.ArquivoCaPem));
  EXPECT_TRUE(TemTrecho(nome.what(), "não apresentou um certificado válido para esse nome")) << nome.what();
  EXPECT_TRUE(TemTrecho(nome.what(), "a conexão foi recusada")) << nome.what();
  EXPECT_TRUE(TemTrecho(nome.EngineText(), "does not match host name")) << nome.EngineText();

  // A profile without an authority connects as it always did.
  db::TConnection semVerificar(cluster.Params());
  semVerificar.Open();
  EXPECT_TRUE(Cifrada(semVerificar));
}

}  // namespace
