#pragma once
// The update server on 127.0.0.1, as the program's update expects it: over
// HTTPS with basic authentication, GET /FTP gives the FTP account and
// GET /VERSOES/<APP> the published version with the SHA-256 of its file (404
// when nothing is published); the files themselves come from an FTPS server
// that takes that account. It refuses a wrong account with 401 and records
// the addresses it was asked.
//
//   ServidorAtualizacao servidor(pasta);  // certificates made in `pasta`
//   servidor.Publicar("TrumoADM", "1.0.10.0", "atualizacao/TrumoADM.rar", conteudo);
//   config.Url = servidor.Url(); config.Tls.CaFile = servidor.CaFile();
//   ... run the update, with servidor.SessoesFtp(n) set before ...

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/tests/LoopbackServer.h"
#include "platform/net/tests/TestCertificates.h"

namespace httplib {
class SSLServer;
}

namespace testing_update {

class ServidorAtualizacao {
public:
  static constexpr const char* kUsuario = "atualiza";
  static constexpr const char* kSenha = "s3nha-atualiza";

  explicit ServidorAtualizacao(const std::string& pastaCertificados);
  ~ServidorAtualizacao();

  // Publishes a version with its file on the FTP server; the digest is the
  // file's own unless another is given (a server that lies).
  void Publicar(const std::string& app, const std::string& versao, const std::string& arquivo,
                const std::string& conteudo, const std::string& sha256 = {});
  // The FTP account stops answering (its address points at a closed port).
  void FtpForaDoAr() { ftpForaDoAr_ = true; }
  // Starts the FTPS server for this many logins (each check and download is one).
  void SessoesFtp(int sessoes);
  std::vector<std::string> ComandosFtp();  // of every session; waits for their end

  std::string Url() const;
  std::string CaFile() const { return certificado_.CertFile.string(); }
  std::vector<std::string> Pedidos() const;
  static std::string Sha256(const std::string& conteudo);

private:
  net::testing::TTestCertificate certificado_;
  std::unique_ptr<httplib::SSLServer> servidor_;
  std::unique_ptr<net::testing::TSslContext> tlsFtp_;
  std::unique_ptr<net::testing::TMiniFtpServer> ftp_;
  std::thread thread_;
  int porta_ = 0;
  bool ftpForaDoAr_ = false;
  mutable std::mutex mutex_;
  std::map<std::string, std::pair<std::string, std::string>> versoes_;  // APP -> version, digest
  std::map<std::string, std::string> arquivos_;
  std::vector<std::string> pedidos_;
};

}  // namespace testing_update
