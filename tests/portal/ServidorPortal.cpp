/*
 * Plays the portal's pages over loopback HTTPS with handlers that the constructor registers on the
 * object's own state. A query runs from the form page, which hands out the session cookie, through
 * the captcha picture and the form post to a redirect. The printable view redirects to the
 * complete view, which returns the HTML given to Nota. The tests change the note and the captcha
 * style while the server thread is answering, so those fields and the request log share one mutex.
 */
#include "tests/portal/ServidorPortal.h"

#include <httplib.h>

#include <cctype>

#include "platform/net/tests/HttpLoopback.h"

namespace testing_portal {

namespace {

constexpr const char* kEstado = "dDwtMTA4NzE2";  // the form's __VIEWSTATE
constexpr const char* kPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg==";

}  // namespace

const std::string& ServidorPortal::Gif() {
  static const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,"
                               "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                               43);
  return gif;
}

const std::string& ServidorPortal::Png() {
  // The lambda runs once, on the first call; later calls return the same string.
  static const std::string png = [] {
    // The same 1x1 grey picture as the inline one, decoded.
    static const char* tabela = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    int valor = 0, bits = 0;
    // Decoding stops at the first padding sign; the final "gg" gives 12 bits, so one byte, and the
    // 4 bits left over are dropped.
    for (const char* p = kPngBase64; *p && *p != '='; ++p) {
      valor = (valor << 6) | static_cast<int>(std::string(tabela).find(*p));
      bits += 6;
      // A byte is ready once 8 bits are waiting: "iV" is 34 and 21, so valor is 2197 with 12 bits,
      // and 2197 >> 4 gives 0x89, the first byte of a PNG.
      if (bits >= 8) {
        bits -= 8;
        bytes += static_cast<char>((valor >> bits) & 0xFF);
      }
    }
    return bytes;
  }();
  return png;
}

ServidorPortal::ServidorPortal(const CertificadoServidor& tls, std::string tipoConteudo)
    : servidor_(std::make_unique<httplib::SSLServer>(tls.Certificado.c_str(), tls.Chave.c_str())),
      tipoConteudo_(std::move(tipoConteudo)),
      sessao_("ASP.NET_SessionId=s3ss40") {
  using httplib::Request;
  using httplib::Response;
  auto& s = *servidor_;
  s.Get("/portal/consultaResumoCompletaAntiga.aspx", [this](const Request& req, Response& res) {
    // The target includes the query string, so Pedidos() shows the parameters too.
    Registrar("GET " + req.target);
    if (req.get_param_value("tipoConsulta") != "completa" || req.get_param_value("tipoConteudo") != tipoConteudo_) {
      res.status = 404;
      return;
    }
    res.set_header("Set-Cookie", sessao_ + "; path=/; HttpOnly");
    res.set_content(PaginaConsulta(), "text/html; charset=utf-8");
  });
  s.Get("/scripts/srf/intercepta/captcha.aspx", [this](const Request& req, Response& res) {
    Registrar("GET " + req.target);
    if (!Sessao(req.get_header_value("Cookie"))) {
      res.status = 403;
      return;
    }
    res.set_content(Gif(), "image/gif");
  });
  s.Post("/portal/consultaResumoCompletaAntiga.aspx", [this](const Request& req, Response& res) {
    Registrar("POST " + req.target);
    // A failed check brings the form back with status 200, so a client can tell a refusal only by
    // the page it gets.
    if (!Sessao(req.get_header_value("Cookie")) || req.get_param_value("__VIEWSTATE") != kEstado ||
        req.get_param_value("ctl00$ContentPlaceHolder1$txtCaptcha") != kCaptcha ||
        req.get_param_value("ctl00$ContentPlaceHolder1$btnConsultar") != "Continuar") {
      res.set_content(PaginaConsulta(), "text/html; charset=utf-8");
      return;
    }
    // Locked only here because PaginaConsulta, called above, takes the same non-recursive mutex.
    std::lock_guard<std::mutex> trava(mutex_);
    const bool existe = req.get_param_value("ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta") == chave_;
    res.set_redirect(existe ? "/portal/visualizacaoNFe/completa/Default.aspx" : "/portal/inexistente_completa.aspx");
  });
  s.Get("/portal/visualizacaoNFe/completa/Default.aspx", [this](const Request& req, Response& res) {
    Registrar("GET " + req.target);
    res.set_content("<html><body>Resultado</body></html>", "text/html");
  });
  s.Get("/PORTAL/visualizacaoNFe/completa/impressao.aspx", [this](const Request& req, Response& res) {
    Registrar("GET " + req.target);
    std::string codigo;
    // Only these three signs are escaped: "a+b/c=" becomes "a%2Bb%2Fc%3D". A bare plus would be
    // read back as a space and fail to match.
    for (char c : tipoConteudo_) codigo += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c)
                                          : c == '+' ? "%2B" : c == '=' ? "%3D" : c == '/' ? "%2F" : std::string(1, c);
    res.set_redirect("/portal/consultaCompleta.aspx?tipoConteudo=" + codigo);
  });
  s.Get("/portal/consultaCompleta.aspx", [this](const Request& req, Response& res) {
    Registrar("GET " + req.target);
    if (!Sessao(req.get_header_value("Cookie"))) {
      res.status = 403;
      return;
    }
    std::lock_guard<std::mutex> trava(mutex_);
    res.set_content(nota_, "text/html; charset=utf-8");
  });
  s.Get("/portal/inexistente_completa.aspx", [this](const Request& req, Response& res) {
    Registrar("GET " + req.target);
    res.set_content("<html><body>NF-e inexistente</body></html>", "text/html");
  });
  // Comes last, so that every route exists before the first request.
  porta_ = net::testing::ServirEmLoopback(s, thread_);
}

// The handlers use this object's members, so the server is stopped before they are destroyed.
ServidorPortal::~ServidorPortal() { net::testing::PararLoopback(*servidor_, thread_); }

std::string ServidorPortal::Url() const { return "https://localhost:" + std::to_string(porta_); }

// Holds one note at a time: a second call replaces the first, and its key is then not found.
void ServidorPortal::Nota(const std::string& chave, const std::string& html) {
  std::lock_guard<std::mutex> trava(mutex_);
  chave_ = chave;
  nota_ = html;
}

void ServidorPortal::CaptchaEmbutido(bool embutido) {
  std::lock_guard<std::mutex> trava(mutex_);
  embutido_ = embutido;
}

std::vector<std::string> ServidorPortal::Pedidos() const {
  std::lock_guard<std::mutex> trava(mutex_);
  return pedidos_;
}

// Takes the mutex itself, so the caller must not hold it.
std::string ServidorPortal::PaginaConsulta() const {
  std::lock_guard<std::mutex> trava(mutex_);
  // The address is escaped for HTML; a client must turn &amp; back into & before asking for the
  // picture.
  const std::string imagem = embutido_ ? std::string("data:image/png;base64,") + kPngBase64
                                       : "/scripts/srf/intercepta/captcha.aspx?opt=image&amp;id=1";
  return std::string("<html><body><form method=\"post\" action=\"./consultaResumoCompletaAntiga.aspx\">"
                     "<input type=\"hidden\" name=\"__VIEWSTATE\" value=\"") +
         kEstado +
         "\" /><input name=\"ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta\" type=\"text\" />"
         "<img id=\"logo\" src=\"/imagens/logo.png\" /><img id=\"ctl00_imgCaptcha\" src=\"" +
         imagem +
         "\" /><input name=\"ctl00$ContentPlaceHolder1$txtCaptcha\" type=\"text\" />"
         "<input type=\"submit\" name=\"ctl00$ContentPlaceHolder1$btnConsultar\" value=\"Continuar\" />"
         "</form></body></html>";
}

// Searches within the header, so other cookies may stand beside the session's.
bool ServidorPortal::Sessao(const std::string& cookie) const { return cookie.find(sessao_) != std::string::npos; }

void ServidorPortal::Registrar(const std::string& pedido) {
  std::lock_guard<std::mutex> trava(mutex_);
  pedidos_.push_back(pedido);
}

}  // namespace testing_portal
