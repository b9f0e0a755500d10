#pragma once
// The manual query of a note's complete view on the national NF-e portal,
// run only when the user asks and only over HTTPS with the server's
// certificate verified: "Nova Consulta" reads the query page and its
// captcha picture (shown to the user); "Ler XML on-line" sends the access
// key with the captcha's answer, follows the portal to the note's complete
// view, takes the page's text and converts it into an NF-e XML file.
// The portal's address and content code are settings.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpClient.h"

namespace purchasing {

struct TEnderecoPortal {
  std::string Base;            // "https://host"
  std::string TipoConteudo;    // the portal's content code
};

// A refusal of the portal, shown to the user as it stands.
class EConsultaPortal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The captcha picture: its bytes and kind ("png" or "gif").
struct TCaptcha {
  std::string Bytes, Tipo;
};

// The page's text without its tags: each "<" through the next ">" removed
// (a "<" never closed keeps the rest); entities other than &nbsp; stay.
std::string RemoverTags(std::string html);
// The text the converter reads: every "&nbsp;" removed (any case), and the
// lines that are blank or hold "function", "document", "{" or "}" dropped.
std::string LimparTextoPagina(const std::string& texto);

class TConsultaPortal {
public:
  // `pasta`: where the session's cookies, the captcha picture and the
  // XML files (its folder "ImportacaoNFe") go.
  TConsultaPortal(TEnderecoPortal endereco, net::THttpOptions http, std::string pasta);

  // Reads the query page and its captcha (saved as captcha.png or
  // captcha.gif in the folder); raises when the page shows none.
  TCaptcha NovaConsulta();
  // Sends the key and the answer; the path of the XML written. The page text
  // read is kept in Texto().
  std::string LerXmlOnline(const std::string& chave, const std::string& captcha);
  const std::string& Texto() const { return texto_; }

  // The addresses of the portal's pages.
  std::string PaginaConsulta() const;
  std::string PaginaResultado() const;
  std::string PaginaImpressao() const;
  std::string PaginaCompleta() const;
  std::string PaginaInexistente() const;
  std::string ImagemCaptcha() const;

private:
  net::THttpResponse Buscar(const std::string& url) const;
  std::string AoCarregar(const net::THttpResponse& pagina);

  TEnderecoPortal endereco_;
  net::THttpOptions http_;
  std::string pasta_;
  std::vector<std::pair<std::string, std::string>> campos_;  // the query form's hidden fields
  std::string campoChave_, campoCaptcha_, botao_, acao_;
  std::string texto_;
};

}  // namespace purchasing
