#pragma once
// An SMTP server on 127.0.0.1 for the tests that send mail: STARTTLS (or
// TLS from the first byte) with a certificate of its own that the client
// must trust, one session per server. After the session it reads the
// message as a mail client would (headers, the HTML body, the attachments
// decoded from base64) and checks what it received against what it
// expects: TLS before the credentials, the account's user and password,
// the envelope sender matching the From header, every recipient of the
// envelope (blind copies included) and the attachments' names. A check
// that fails is recorded in Problemas().
//
//   testing_smtp::TServidorSmtp smtp("envio@posto.com.br", "senha-smtp");
//   tls.CaFile = smtp.ArquivoCa();  ... send to 127.0.0.1:smtp.Porta() ...
//   const testing_smtp::TMensagem& m = smtp.Mensagem();

#include <memory>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace net::testing {
class TMiniSmtpServer;
class TSslContext;
}  // namespace net::testing

namespace testing_smtp {

struct TAnexo {
  std::string Nome, Descricao, TipoConteudo, Conteudo;  // Conteudo decoded
};

struct TMensagem {
  bool Tls = false;
  std::string Usuario, EnvelopeDe;
  std::vector<std::string> EnvelopePara;
  std::string De, Para, Assunto, Html;  // headers as written (Assunto decoded when encoded)
  std::vector<TAnexo> Anexos;
  const TAnexo* Anexo(const std::string& nome) const;
};

class TServidorSmtp {
public:
  // implicitTls: TLS from the first byte (port 465 style); else STARTTLS.
  TServidorSmtp(std::string usuario, std::string senha, bool implicitTls = false);
  ~TServidorSmtp();

  int Porta() const;
  // The PEM certificate the client must trust (its own, self-signed for localhost).
  std::string ArquivoCa() const;
  // Waits for the session to end (bounded) and gives the message read.
  const TMensagem& Mensagem();
  std::vector<std::string> Problemas();

private:
  void Ler();
  testing_support::TempDir pasta_;
  std::string usuario_, senha_, ca_;
  std::unique_ptr<net::testing::TSslContext> tls_;
  std::unique_ptr<net::testing::TMiniSmtpServer> servidor_;
  bool lido_ = false;
  TMensagem mensagem_;
  std::vector<std::string> problemas_;
};

}  // namespace testing_smtp
