#pragma once
// The national NF-e portal's public query on 127.0.0.1 over HTTPS, for the
// tests of the XML recovery: the query page with its form and captcha (as a
// picture address or inline), the captcha picture, the form's answer (it
// checks the session cookie, the form's state field, the captcha answer and
// the key) redirecting to the result page, the printable view redirecting
// to the note's complete view, and the not-found page.
//
//   ServidorPortal portal({cert.crt, cert.key}, "CONTEUDO");
//   portal.Nota(chave, html);
//   endereco.Base = portal.Url();

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace testing_portal {

struct CertificadoServidor {
  std::string Certificado, Chave;
};

class ServidorPortal {
public:
  ServidorPortal(const CertificadoServidor& tls, std::string tipoConteudo);
  ~ServidorPortal();

  std::string Url() const;  // "https://localhost:<port>"
  // The complete view served for `chave`; other keys are not found.
  void Nota(const std::string& chave, const std::string& html);
  // The answer the captcha asks for.
  static constexpr const char* kCaptcha = "K7X2Q";
  // Whether the query page gives its captcha inline (PNG) or by address (GIF).
  void CaptchaEmbutido(bool embutido);
  static const std::string& Gif();
  static const std::string& Png();
  // The requests as received ("GET /portal/..."), in order.
  std::vector<std::string> Pedidos() const;

private:
  std::string PaginaConsulta() const;
  bool Sessao(const std::string& cookie) const;
  void Registrar(const std::string& pedido);

  std::unique_ptr<httplib::SSLServer> servidor_;
  std::thread thread_;
  int porta_ = 0;
  std::string tipoConteudo_, chave_, nota_, sessao_;
  bool embutido_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> pedidos_;
};

}  // namespace testing_portal
