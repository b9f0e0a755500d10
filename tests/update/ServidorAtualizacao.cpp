/*
 * Plays both halves of an update source: an HTTPS server that describes versions and an FTPS
 * server that delivers their files. Publicar fills the maps, the GET handlers answer from them on
 * the server's side, and SessoesFtp hands the files to a new FTP server. The HTTPS half runs from
 * construction to destruction, while the FTP half exists only after SessoesFtp. One mutex guards
 * the maps and the request list shared between the test and the handlers.
 */
#include "tests/update/ServidorAtualizacao.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "platform/net/tests/HttpLoopback.h"

namespace testing_update {

namespace {

bool ContaCerta(const httplib::Request& pedido) {
  const std::string conta = std::string(ServidorAtualizacao::kUsuario) + ":" + ServidorAtualizacao::kSenha;
  // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
  // terminating zero. The 23 bytes of this account need 8 groups, so 33 bytes are reserved and the
  // resize below keeps 32.
  std::string esperado(4 * ((conta.size() + 2) / 3) + 1, '\0');
  const int tamanho = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(esperado.data()),
                                      reinterpret_cast<const unsigned char*>(conta.data()), static_cast<int>(conta.size()));
  esperado.resize(static_cast<std::size_t>(tamanho));
  return pedido.get_header_value("Authorization") == "Basic " + esperado;
}

}  // namespace

ServidorAtualizacao::ServidorAtualizacao(const std::string& pastaCertificados)
    : certificado_(net::testing::MakeSelfSigned(pastaCertificados, "atualizacao", "localhost",
                                                "DNS:localhost,IP:127.0.0.1")),
      servidor_(std::make_unique<httplib::SSLServer>(certificado_.CertFile.c_str(), certificado_.KeyFile.c_str())) {
  servidor_->Get("/FTP", [this](const httplib::Request& pedido, httplib::Response& resposta) {
    std::lock_guard<std::mutex> trava(mutex_);
    // Recorded before the account is checked, so refused requests are listed too.
    pedidos_.push_back(pedido.target);
    if (!ContaCerta(pedido)) {
      resposta.status = 401;
      return;
    }
    // Without a running FTP server the answer still succeeds but names port 1, so the client fails
    // only when it connects.
    const int porta = ftp_ && !ftpForaDoAr_ ? ftp_->Port() : 1;
    // Default options supply the account; SessoesFtp leaves the same fields at their defaults, so
    // both sides agree.
    const net::testing::TFtpServerOptions conta;
    resposta.set_content(nlohmann::json{{"ENDERECO", "127.0.0.1:" + std::to_string(porta)},
                                        {"USUARIO", conta.user},
                                        {"SENHA", conta.password}}
                             .dump(),
                         "application/json");
  });
  servidor_->Get(R"(/VERSOES/(.*))", [this](const httplib::Request& pedido, httplib::Response& resposta) {
    std::lock_guard<std::mutex> trava(mutex_);
    pedidos_.push_back(pedido.target);
    if (!ContaCerta(pedido)) {
      resposta.status = 401;
      return;
    }
    const auto versao = versoes_.find(pedido.matches[1].str());
    if (versao == versoes_.end()) {
      resposta.status = 404;
      return;
    }
    resposta.set_content(
        nlohmann::json{{"APP", versao->first}, {"VERSAO", versao->second.first}, {"SHA256", versao->second.second}}
            .dump(),
        "application/json");
  });
  // Both routes are registered before serving starts, and Url depends on the port stored here.
  porta_ = net::testing::ServirEmLoopback(*servidor_, thread_);
}

ServidorAtualizacao::~ServidorAtualizacao() {
  // Stops serving before the members are destroyed, since the handlers use the mutex and the maps.
  net::testing::PararLoopback(*servidor_, thread_);
}

void ServidorAtualizacao::Publicar(const std::string& app, const std::string& versao, const std::string& arquivo,
                                   const std::string& conteudo, const std::string& sha256) {
  std::lock_guard<std::mutex> trava(mutex_);
  // Publishing the same app again replaces its version and digest; a digest passed in is stored
  // without comparing it to the content.
  versoes_[app] = {versao, sha256.empty() ? Sha256(conteudo) : sha256};
  arquivos_[arquivo] = conteudo;
}

void ServidorAtualizacao::SessoesFtp(int sessoes) {
  // Created once and kept as a member, because the options receive only what get() returns from
  // it.
  if (!tlsFtp_)
    tlsFtp_ = std::make_unique<net::testing::TSslContext>(certificado_.CertFile.string(), certificado_.KeyFile.string());
  net::testing::TFtpServerOptions opcoes;
  opcoes.tls = tlsFtp_->get();
  opcoes.sessions = sessoes;
  {
    std::lock_guard<std::mutex> trava(mutex_);
    // The server gets the files published so far, so Publicar belongs before this call.
    opcoes.files = arquivos_;
  }
  ftp_ = std::make_unique<net::testing::TMiniFtpServer>(opcoes);
}

std::vector<std::string> ServidorAtualizacao::ComandosFtp() { return ftp_ ? ftp_->Commands() : std::vector<std::string>{}; }

std::string ServidorAtualizacao::Url() const { return "https://127.0.0.1:" + std::to_string(porta_); }

std::vector<std::string> ServidorAtualizacao::Pedidos() const {
  std::lock_guard<std::mutex> trava(mutex_);
  return pedidos_;
}

std::string ServidorAtualizacao::Sha256(const std::string& conteudo) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  EVP_Digest(conteudo.data(), conteudo.size(), digest, &tamanho, EVP_sha256(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string texto;
  for (unsigned int i = 0; i < tamanho; ++i) {
    // High four bits first: byte 0xaf gives "af", and the 32 digest bytes give 64 characters.
    texto += hex[digest[i] >> 4];
    texto += hex[digest[i] & 15];
  }
  return texto;
}

}  // namespace testing_update
