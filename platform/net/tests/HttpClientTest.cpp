#include "platform/net/HttpClient.h"

#include "platform/net/NetError.h"
#include "platform/net/TrustStore.h"
#include "platform/net/tests/LoopbackServer.h"
#include "platform/net/tests/TestCertificates.h"
#include "tests/TestSupport.h"
#include "tests/db/OutroProcessoSqlite.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <httplib.h>
#include <chrono>
#include <thread>

namespace net {
namespace {

using testing::HashedName;
using testing::MakePfx;
using testing::MakeSelfSigned;
using testing::TLoopbackListener;
using testing::TTestCertificate;
using testing::TTestConnection;
using testing_support::TempDir;
using testing_support::WriteFile;

// An HTTPS server on 127.0.0.1 with the test's certificate; optionally asking
// for a client certificate issued by `clientCa`.
class THttpsServer {
public:
  THttpsServer(const TTestCertificate& cert, const char* clientCa = nullptr)
      : server_(cert.CertFile.c_str(), cert.KeyFile.c_str(), clientCa) {
    server_.Get("/eco", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("olá " + req.get_header_value("X-Teste"), "text/plain; charset=utf-8");
    });
    server_.Post("/soap", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.get_header_value("SOAPAction") + "|" + req.body,
                      "application/soap+xml");
    });
    server_.Put("/recurso", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("PUT|" + req.get_header_value("Content-Type") + "|" + req.body, "application/json");
    });
    server_.Get("/falha", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("<soap:Fault/>", "application/soap+xml");
    });
  }
  ~THttpsServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  SSL_CTX* Context() { return server_.ssl_context(); }
  // Call after any change to the context.
  int Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server already running; wait for it (bounded).
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return port_;
  }
  std::string Url(const std::string& path, const std::string& host = "localhost") const {
    return "https://" + host + ":" + std::to_string(port_) + path;
  }

private:
  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = 0;
};

class HttpClientTest : public ::testing::Test {
protected:
  THttpOptions Trusting() const {
    THttpOptions o;
    o.Tls.CaFile = server.CertFile.string();
    return o;
  }
  TempDir dir;
  TTestCertificate server = MakeSelfSigned(dir.Path(), "servidor", "localhost", "DNS:localhost,IP:127.0.0.1");
};

TEST_F(HttpClientTest, GetVerifiedAgainstTheServerCertificate) {
  THttpsServer https(server);
  https.Start();
  for (const char* host : {"localhost", "127.0.0.1"}) {
    THttpResponse r = THttpClient(Trusting()).Get(https.Url("/eco", host), {{"X-Teste", "cabeçalho"}});
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "olá cabeçalho");
    EXPECT_EQ(r.ContentType, "text/plain; charset=utf-8");
  }
}

TEST_F(HttpClientTest, PostCarriesBodyContentTypeAndHeaders) {
  THttpsServer https(server);
  https.Start();
  const std::string envelope = "<soap:Envelope>" + std::string(200000, 'x') + "</soap:Envelope>";
  THttpResponse r = THttpClient(Trusting())
                        .Post(https.Url("/soap"), envelope, "application/soap+xml; charset=utf-8",
                              {{"SOAPAction", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4"}});
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, "application/soap+xml; charset=utf-8|http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4|" +
                        envelope);
}

TEST_F(HttpClientTest, PutCarriesItsBodyUnderItsOwnMethod) {
  THttpsServer https(server);
  https.Start();
  THttpRequest put{"PUT", https.Url("/recurso"), {{"Content-Type", "application/json"}}, R"({"a":1})"};
  THttpResponse r = THttpClient(Trusting()).Send(put);
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, R"(PUT|application/json|{"a":1})");
  put.Method = "DELETE";
  EXPECT_THROW(THttpClient(Trusting()).Send(put), ENetError);
}

TEST_F(HttpClientTest, ErrorStatusComesBackWithItsBody) {
  THttpsServer https(server);
  https.Start();
  THttpResponse r = THttpClient(Trusting()).Get(https.Url("/falha"));
  EXPECT_EQ(r.Status, 500);
  EXPECT_EQ(r.Body, "<soap:Fault/>");
}

TEST_F(HttpClientTest, UnverifiablePeerIsRefused) {
  THttpsServer https(server);
  https.Start();
  try {
    THttpClient().Get(https.Url("/eco"));
    FAIL() << "a certificate nobody vouches for was accepted";
  } catch (const ENetError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("Falha na requisição a https://localhost:"), std::string::npos) << msg;
    EXPECT_NE(msg.find("certificate"), std::string::npos) << msg;
    EXPECT_EQ(e.Kind(), TNetFailure::ServerCertificate) << "told apart, so that the user is told what to install";
  }
}

TEST_F(HttpClientTest, CertificateForAnotherNameIsRefused) {
  TTestCertificate outro = MakeSelfSigned(dir.Path(), "outro", "outro.example", "DNS:outro.example");
  THttpsServer https(outro);
  https.Start();
  THttpOptions o;
  o.Tls.CaFile = outro.CertFile.string();
  EXPECT_THROW(THttpClient(o).Get(https.Url("/eco")), ENetError);
}

TEST_F(HttpClientTest, CaFolderIsTrusted) {
  THttpsServer https(server);
  https.Start();
  const auto pasta = dir.Path() / "cas";
  std::filesystem::create_directory(pasta);
  WriteFile(pasta / HashedName(server), server.CertPem);
  THttpOptions o;
  o.Tls.CaPath = pasta.string();
  EXPECT_EQ(THttpClient(o).Get(https.Url("/eco")).Status, 200);
}

// The authorities as published: a folder with a DER file, a PEM file and a
// text that is no certificate; or a single DER file. What is read is trusted
// besides the system's authorities.
TEST_F(HttpClientTest, AuthoritiesReadFromAFileOrAFolderAreTrusted) {
  THttpsServer https(server);
  https.Start();
  TTestCertificate outra = MakeSelfSigned(dir.Path(), "outra", "outra.example", "DNS:outra.example");
  const auto pasta = dir.Path() / "icp";
  std::filesystem::create_directory(pasta);
  const auto der = [](const TTestCertificate& c) {
    BIO* in = BIO_new_mem_buf(c.CertPem.data(), static_cast<int>(c.CertPem.size()));
    X509* x = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
    unsigned char* bytes = nullptr;
    const int n = i2d_X509(x, &bytes);
    std::string r(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(n));
    OPENSSL_free(bytes);
    X509_free(x);
    BIO_free(in);
    return r;
  };
  WriteFile(pasta / "servidor.cer", der(server));
  WriteFile(pasta / "outra.crt", outra.CertPem);
  WriteFile(pasta / "LEIAME.txt", "cadeia de certificados");
  const std::string pem = ReadTrustedAuthorities(pasta.string());
  EXPECT_EQ(pem.find("-----BEGIN CERTIFICATE-----"), 0u);
  EXPECT_NE(pem.find(outra.CertPem.substr(30, 40)), std::string::npos);
  THttpOptions o;
  o.Tls.CaPem = pem;
  EXPECT_EQ(THttpClient(o).Get(https.Url("/eco")).Status, 200);

  o.Tls.CaPem = ReadTrustedAuthorities((pasta / "servidor.cer").string());
  EXPECT_EQ(THttpClient(o).Get(https.Url("/eco")).Status, 200);
  o.Tls.CaPem = ReadTrustedAuthorities((pasta / "outra.crt").string());
  try {
    THttpClient(o).Get(https.Url("/eco"));
    FAIL() << "another authority was enough";
  } catch (const ENetError& e) {
    EXPECT_EQ(e.Kind(), TNetFailure::ServerCertificate) << e.what();
  }
}

TEST_F(HttpClientTest, AuthoritiesThatCannotBeReadSaySo) {
  const auto vazia = dir.Path() / "vazia";
  std::filesystem::create_directory(vazia);
  WriteFile(vazia / "LEIAME.txt", "nada aqui");
  for (const std::string& caminho :
       {(vazia / "LEIAME.txt").string(), vazia.string(), (dir.Path() / "nao-existe.pem").string()}) {
    try {
      ReadTrustedAuthorities(caminho);
      ADD_FAILURE() << caminho << " was read as authorities";
    } catch (const ENetError& e) {
      EXPECT_EQ(e.Kind(), TNetFailure::TrustFile);
      EXPECT_NE(std::string(e.what()).find(caminho), std::string::npos) << e.what();
    }
  }
}

// The data folder chosen as the folder of authorities: the files of the
// database in it are not opened, so the locks the program holds on them stay
// (a close() on any descriptor of a file drops every lock of the process on it).
TEST_F(HttpClientTest, AFolderOfAuthoritiesLeavesTheDatabaseFilesAlone) {
  const auto pasta = dir.Path() / "dados";
  std::filesystem::create_directory(pasta);
  WriteFile(pasta / "autoridade.crt", MakeSelfSigned(dir.Path(), "ca", "ca.example", "DNS:ca.example").CertPem);
  const std::vector<std::string> arquivos = db::fixture::ArquivosSqlite((pasta / "trumo.db").string());
  std::vector<int> abertos;
  for (const std::string& arquivo : arquivos) {
    WriteFile(arquivo, "SQLite format 3");
    const int fd = ::open(arquivo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << arquivo;
    abertos.push_back(fd);
    struct flock bloqueio {};
    bloqueio.l_type = F_RDLCK;
    bloqueio.l_whence = SEEK_SET;
    bloqueio.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &bloqueio), 0) << arquivo;
  }
  ASSERT_EQ(db::fixture::BloqueiosPosix(arquivos), 3);
  EXPECT_NE(ReadTrustedAuthorities(pasta.string()).find("-----BEGIN CERTIFICATE-----"), std::string::npos);
  EXPECT_EQ(db::fixture::BloqueiosPosix(arquivos), 3);
  for (int fd : abertos) ::close(fd);
}

TEST_F(HttpClientTest, MinimumTlsVersionIsEnforced) {
  THttpsServer https(server);
  SSL_CTX_set_max_proto_version(https.Context(), TLS1_2_VERSION);
  https.Start();
  THttpOptions o = Trusting();
  EXPECT_EQ(THttpClient(o).Get(https.Url("/eco")).Status, 200);
  o.Tls.MinVersion = TTlsVersion::Tls13;
  EXPECT_THROW(THttpClient(o).Get(https.Url("/eco")), ENetError);
}

class MutualTlsTest : public HttpClientTest {
protected:
  void SetUp() override { port = https.Start(); }
  TTestCertificate cliente = MakeSelfSigned(dir.Path(), "cliente", "EMPRESA LTDA:12345678000195", "");
  THttpsServer https{server, cliente.CertFile.c_str()};
  int port = 0;
};

TEST_F(MutualTlsTest, ServerRefusesAClientWithoutCertificate) {
  EXPECT_THROW(THttpClient(Trusting()).Get(https.Url("/eco")), ENetError);
}

TEST_F(MutualTlsTest, PemCertificateAndKey) {
  THttpOptions o = Trusting();
  o.Certificate.File = cliente.CertFile.string();
  o.Certificate.KeyFile = cliente.KeyFile.string();
  EXPECT_EQ(THttpClient(o).Get(https.Url("/eco")).Status, 200);
}

TEST_F(MutualTlsTest, PfxFileAndPfxBytes) {
  const std::string pfx = MakePfx(cliente, "senha-do-certificado");
  WriteFile(dir.Path() / "empresa.pfx", pfx);
  THttpOptions arquivo = Trusting();
  arquivo.Certificate.File = (dir.Path() / "empresa.pfx").string();
  arquivo.Certificate.Password = "senha-do-certificado";
  EXPECT_EQ(THttpClient(arquivo).Get(https.Url("/eco")).Status, 200);

  THttpOptions bytes = Trusting();
  bytes.Certificate.Data = pfx;
  bytes.Certificate.Password = "senha-do-certificado";
  EXPECT_EQ(THttpClient(bytes).Post(https.Url("/soap"), "<x/>", "text/xml").Status, 200);
}

TEST_F(MutualTlsTest, WrongPfxPasswordIsReportedWithoutTheSecret) {
  THttpOptions o = Trusting();
  o.Certificate.Data = MakePfx(cliente, "senha-certa");
  o.Certificate.Password = "senha-errada";
  try {
    THttpClient(o).Get(https.Url("/eco"));
    FAIL() << "a wrong password was accepted";
  } catch (const ENetError& e) {
    EXPECT_EQ(std::string(e.what()).find("senha"), std::string::npos) << e.what();
  }
}

TEST(HttpClientLoopbackTest, ServerThatNeverAnswersTimesOut) {
  TLoopbackListener mudo;  // the kernel accepts the connection; nobody reads it
  THttpOptions o;
  o.TimeoutMs = 300;
  try {
    THttpClient(o).Get("http://127.0.0.1:" + std::to_string(mudo.Port()) + "/x");
    FAIL() << "no time-out";
  } catch (const ENetError& e) {
    EXPECT_NE(std::string(e.what()).find("não respondeu dentro do tempo de espera"), std::string::npos) << e.what();
  }
}

TEST(HttpClientLoopbackTest, ClosedPortGivesTheReasonAndHidesTheQuery) {
  int porta;
  {
    TLoopbackListener fechado;
    porta = fechado.Port();
  }
  try {
    THttpClient().Get("https://usuario:segredo@127.0.0.1:" + std::to_string(porta) + "/cnpj?token=SEGREDO");
    FAIL() << "connected to a closed port";
  } catch (const ENetError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("https://127.0.0.1:" + std::to_string(porta) + "/cnpj:"), std::string::npos) << msg;
    // The reason in words, not the transport library's English.
    EXPECT_NE(msg.find("o servidor não aceitou a conexão"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("Failed to connect"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("SEGREDO"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("segredo"), std::string::npos) << msg;
  }
}

// Refused before any connection: the message says so, and a port where
// nobody listens would otherwise give the transport's reason.
TEST(HttpClientLoopbackTest, CredentialsNeverGoToAPlainHttpAddress) {
  int porta;
  {
    TLoopbackListener fechado;
    porta = fechado.Port();
  }
  const std::string base = "://127.0.0.1:" + std::to_string(porta) + "/consulta";
  THttpOptions certificado;
  certificado.Certificate.Data = "PFX";
  const struct {
    const char* caso;
    THttpOptions opcoes;
    std::string url;
    THttpHeaders cabecalhos;
  } casos[] = {
      {"Authorization", {}, "http" + base, {{"Authorization", "Basic dTpzZWdyZWRv"}}},
      {"authorization em minúsculas", {}, "HTTP" + base, {{"authorization", "Bearer SEGREDO"}}},
      {"usuário no endereço", {}, "http://usuario:segredo@127.0.0.1:" + std::to_string(porta) + "/x", {}},
      {"certificado do cliente", certificado, "http" + base, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    try {
      THttpClient(c.opcoes).Get(c.url, c.cabecalhos);
      FAIL() << "sent";
    } catch (const ENetError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("não é https://"), std::string::npos) << msg;
      EXPECT_EQ(msg.find("egredo"), std::string::npos) << msg;
      EXPECT_EQ(msg.find("SEGREDO"), std::string::npos) << msg;
    }
  }
  // Without credentials plain http is tried; with https they may go.
  for (const auto& [url, cabecalhos] : std::vector<std::pair<std::string, THttpHeaders>>{
           {"http" + base, {}}, {"HTTPS" + base, {{"Authorization", "Basic dTpzZWdyZWRv"}}}}) {
    SCOPED_TRACE(url);
    try {
      THttpClient().Get(url, cabecalhos);
      FAIL() << "connected to a closed port";
    } catch (const ENetError& e) {
      EXPECT_NE(std::string(e.what()).find("Falha na requisição"), std::string::npos) << e.what();
    }
  }
}

TEST(HttpClientLoopbackTest, RequestsThatCouldBeTurnedAgainstUsAreRefused) {
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"})
    EXPECT_THROW(THttpClient().Get(url), ENetError) << url;
  EXPECT_THROW(THttpClient().Get("http://127.0.0.1:1/", {{"X-A", "1\r\nX-Injetado: 2"}}), ENetError);
  EXPECT_THROW(THttpClient().Get("http://127.0.0.1:1/", {{"X A", "1"}}), ENetError);
  EXPECT_THROW(THttpClient().Send({"DELETE", "http://127.0.0.1:1/", {}, {}}), ENetError);
}

TEST(HttpClientLoopbackTest, ProxyReceivesTheRequest) {
  TLoopbackListener proxy;
  std::string linha;
  std::thread servidor([&] {
    const int fd = proxy.Accept();
    if (fd < 0) return;
    TTestConnection c(fd);
    std::string cabecalhos;
    if (c.ReadUntil("\r\n\r\n", cabecalhos)) {
      linha = cabecalhos.substr(0, cabecalhos.find("\r\n"));
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    }
  });
  THttpOptions o;
  o.Proxy = "127.0.0.1:" + std::to_string(proxy.Port());
  THttpResponse r = THttpClient(o).Get("http://consulta.test/cep/01001000");
  servidor.join();
  EXPECT_EQ(linha, "GET http://consulta.test/cep/01001000 HTTP/1.1");
  EXPECT_EQ(r.Body, "ok");
}

}  // namespace
}  // namespace net
