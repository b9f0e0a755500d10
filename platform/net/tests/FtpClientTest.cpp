/*
 * Runs TFtpClient against a small FTP server on the loopback address, then checks the local files
 * left behind and the commands the server recorded. The fixture supplies a temporary folder, a
 * self-signed certificate and a binary payload; Server and Client turn them into matching options,
 * which a test may alter before starting. The recorded commands show how far a refused session
 * got, for instance that no PASS was sent.
 */
#include "platform/net/FtpClient.h"

#include "platform/net/NetError.h"
#include "platform/net/tests/LoopbackServer.h"
#include "platform/net/tests/TestCertificates.h"
#include "tests/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace net {
namespace {

using testing::MakeSelfSigned;
using testing::TFtpServerOptions;
using testing::TMiniFtpServer;
using testing::TSslContext;
using testing::TTestCertificate;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// rfind with position 0 matches at the start only, so "AUTH" finds "AUTH TLS" but not a command
// that merely contains it.
bool Has(const std::vector<std::string>& commands, const std::string& prefix) {
  return std::any_of(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

class FtpClientTest : public ::testing::Test {
protected:
  FtpClientTest() {
    // The fixed seed gives the same bytes on each run, and their arbitrary values would expose a
    // transfer that altered line ends or stopped at a NUL.
    std::mt19937 gen(7);
    arquivo.resize(300000);
    for (char& c : arquivo) c = static_cast<char>(gen());
  }

  TFtpServerOptions Server(bool tls) {
    TFtpServerOptions s;
    // A null context makes a server without TLS. The pointer is borrowed from the fixture, which
    // outlives the servers its tests create.
    s.tls = tls ? ssl.get() : nullptr;
    s.files["atualizacao/TrumoADM.rar"] = arquivo;
    s.files["atualizacao/ibpt/TabelaIBPTaxSP.csv"] = "codigo;ex;tipo\n";
    return s;
  }
  TFtpOptions Client(int port) const {
    TFtpOptions o;
    o.Host = "127.0.0.1";
    o.Port = port;
    o.User = "trumo";
    o.Password = "segredo";
    // The self-signed certificate serves as its own authority; its IP entry matches the host used
    // above.
    o.Tls.CaFile = cert.CertFile.string();
    return o;
  }

  // The order of these members matters: the certificate files go into dir, and ssl and local are
  // built from the members before them.
  TempDir dir;
  TTestCertificate cert = MakeSelfSigned(dir.Path(), "ftp", "localhost", "DNS:localhost,IP:127.0.0.1");
  TSslContext ssl{cert.CertFile.string(), cert.KeyFile.string()};
  std::string arquivo;
  fs::path local = dir.Path() / "TrumoADM.rar";
};

TEST_F(FtpClientTest, DownloadOverTlsWithProgress) {
  TMiniFtpServer ftp(Server(true));
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progresso;
  TFtpClient(Client(ftp.Port())).Download("atualizacao/TrumoADM.rar", local, [&](std::uint64_t r, std::uint64_t t) {
    progresso.emplace_back(r, t);
  });
  EXPECT_EQ(ReadFile(local), arquivo);
  EXPECT_FALSE(fs::exists(dir.Path() / "TrumoADM.rar.part"));
  ASSERT_FALSE(progresso.empty());
  const std::pair<std::uint64_t, std::uint64_t> completo{arquivo.size(), arquivo.size()};
  EXPECT_EQ(progresso.back(), completo);
  // Compares the received counts alone and allows repeats, so two calls with the same count still
  // pass.
  EXPECT_TRUE(std::is_sorted(progresso.begin(), progresso.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));
  const auto comandos = ftp.Commands();
  EXPECT_TRUE(Has(comandos, "AUTH TLS"));
  EXPECT_TRUE(Has(comandos, "PROT P"));
  // RETR carries the bare file name, without the folder.
  EXPECT_TRUE(Has(comandos, "RETR TrumoADM.rar"));
}

TEST_F(FtpClientTest, PlainFtpWhenTheAccountSaysSo) {
  TMiniFtpServer ftp(Server(false));
  TFtpOptions o = Client(ftp.Port());
  o.Security = TFtpSecurity::None;
  // The leading slash is deliberate input: the server's table holds the path without it.
  TFtpClient(o).Download("/atualizacao/ibpt/TabelaIBPTaxSP.csv", dir.Path() / "TabelaIBPTaxSP.csv");
  EXPECT_EQ(ReadFile(dir.Path() / "TabelaIBPTaxSP.csv"), "codigo;ex;tipo\n");
  EXPECT_FALSE(Has(ftp.Commands(), "AUTH"));
}

TEST_F(FtpClientTest, ServerThatCannotEncryptNeverGetsThePassword) {
  TMiniFtpServer ftp(Server(false));
  // Client leaves Security at its default, and this test relies on that default demanding TLS.
  EXPECT_THROW(TFtpClient(Client(ftp.Port())).Download("atualizacao/TrumoADM.rar", local), ENetError);
  EXPECT_FALSE(Has(ftp.Commands(), "PASS"));
  EXPECT_FALSE(fs::exists(local));
}

TEST_F(FtpClientTest, UntrustedServerCertificateIsRefused) {
  TMiniFtpServer ftp(Server(true));
  TFtpOptions o = Client(ftp.Port());
  // Without the CA file nothing vouches for the self-signed certificate, so the session must end
  // before the login.
  o.Tls.CaFile.clear();
  EXPECT_THROW(TFtpClient(o).Download("atualizacao/TrumoADM.rar", local), ENetError);
  EXPECT_FALSE(Has(ftp.Commands(), "PASS"));
}

TEST_F(FtpClientTest, FailedDownloadLeavesThePreviousFileAlone) {
  WriteFile(local, "versão anterior");
  TMiniFtpServer ftp(Server(true));
  // The server has no such file, so the failure comes from the transfer and not from the login or
  // the certificate.
  EXPECT_THROW(TFtpClient(Client(ftp.Port())).Download("atualizacao/NaoExiste.rar", local), ENetError);
  EXPECT_EQ(ReadFile(local), "versão anterior");
  EXPECT_FALSE(fs::exists(dir.Path() / "TrumoADM.rar.part"));
}

TEST_F(FtpClientTest, WrongPasswordGivesTheServersReason) {
  TMiniFtpServer ftp(Server(true));
  TFtpOptions o = Client(ftp.Port());
  o.Password = "errada";
  try {
    TFtpClient(o).Download("atualizacao/TrumoADM.rar", local);
    FAIL() << "logged in with a wrong password";
  } catch (const ENetError& e) {
    const std::string msg = e.what();
    // 530 is FTP's "not logged in" reply. The message must pass it on without repeating the
    // password that was tried.
    EXPECT_NE(msg.find("530"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("errada"), std::string::npos) << msg;
  }
}

TEST_F(FtpClientTest, ConnectChecksTheAccount) {
  TFtpServerOptions s = Server(true);
  // Each Connect below opens its own session, so the server has to serve two.
  s.sessions = 2;
  TMiniFtpServer ftp(s);
  TFtpOptions o = Client(ftp.Port());
  EXPECT_NO_THROW(TFtpClient(o).Connect());
  o.Password = "errada";
  EXPECT_THROW(TFtpClient(o).Connect(), ENetError);
  const auto comandos = ftp.Commands();
  // The password is masked in the record; a count of two shows that both attempts reached the
  // login.
  EXPECT_EQ(std::count(comandos.begin(), comandos.end(), "PASS ***"), 2);
}

TEST_F(FtpClientTest, RemoteNamesAreSentAsTheyAre) {
  TFtpServerOptions s = Server(true);
  // In a URL a raw '#' would start a fragment and cut the name, so this name shows whether the
  // client escapes it.
  s.files["pasta com espaço/tabela #1.csv"] = "ok";
  TMiniFtpServer ftp(s);
  TFtpClient(Client(ftp.Port())).Download("pasta com espaço/tabela #1.csv", dir.Path() / "t.csv");
  EXPECT_EQ(ReadFile(dir.Path() / "t.csv"), "ok");
  const auto comandos = ftp.Commands();
  EXPECT_TRUE(Has(comandos, "CWD pasta com espaço"));
  EXPECT_TRUE(Has(comandos, "RETR tabela #1.csv"));
}

// Needs no server. Each case has one fault: a host with slashes, a port above 65535, a path
// without a file name, and a line break that would start a second command.
TEST(FtpClientInputTest, BadInputIsRefusedBeforeConnecting) {
  TFtpOptions o;
  o.Host = "servidor/../outro";
  EXPECT_THROW(TFtpClient(o).Download("a.txt", "/tmp/x"), ENetError);
  o.Host = "127.0.0.1";
  o.Port = 70000;
  EXPECT_THROW(TFtpClient(o).Download("a.txt", "/tmp/x"), ENetError);
  // Back to a valid port, so the last two cases can fail on the remote path alone.
  o.Port = 21;
  EXPECT_THROW(TFtpClient(o).Download("pasta/", "/tmp/x"), ENetError);
  EXPECT_THROW(TFtpClient(o).Download("a\r\nDELE b", "/tmp/x"), ENetError);
}

}  // namespace
}  // namespace net
