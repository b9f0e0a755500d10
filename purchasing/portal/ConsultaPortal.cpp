/*
 * Fetches an electronic invoice from the NF-e portal by its access key, with a person reading the
 * verification picture. NovaConsulta must run first: it starts a session, keeps the query form's
 * fields in members and returns the picture. LerXmlOnline then posts those fields with the key and
 * the typed code, and AoCarregar decides by the address that answered. The full page is stripped
 * to plain text and handed to ConverterPaginaNFe. Requests share their session through the cookie
 * file in http_, and the refusals raised here are EConsultaPortal.
 */
#include "purchasing/portal/ConsultaPortal.h"

#include <filesystem>
#include <regex>

#include "platform/rtl/FileReplace.h"
#include "platform/crypto/CryptoSupport.h"
#include "platform/net/Url.h"
#include "platform/rtl/Strings.h"
#include "purchasing/portal/FiscHTMLtoXML.h"

namespace purchasing {

namespace {

// Changes ASCII letters only and keeps the length, so a position found in the lowered copy also
// holds in the original text; LimparTextoPagina relies on that.
std::string Minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool Contem(const std::string& texto, const std::string& parte) {
  return Minusculas(texto).find(Minusculas(parte)) != std::string::npos;
}

// The value of attribute `nome` of one tag's text; empty when absent.
std::string Atributo(const std::string& tag, const std::string& nome) {
  // Group 2 holds a value in double quotes and group 3 one in single quotes. The name goes into
  // the pattern unescaped, so it must be free of regex signs.
  const std::regex padrao("\\b" + nome + "\\s*=\\s*(\"([^\"]*)\"|'([^']*)')", std::regex::icase);
  std::smatch m;
  if (!std::regex_search(tag, m, padrao)) return {};
  return m[2].matched ? m[2].str() : m[3].str();
}

// The tags named `nome` of a page ("<img ...>"), in order.
std::vector<std::string> Tags(const std::string& html, const std::string& nome) {
  std::vector<std::string> tags;
  // The word boundary keeps a longer tag name that merely begins with `nome` from matching.
  const std::regex padrao("<" + nome + "\\b[^>]*>", std::regex::icase);
  for (auto i = std::sregex_iterator(html.begin(), html.end(), padrao); i != std::sregex_iterator(); ++i)
    tags.push_back(i->str());
  return tags;
}

std::string Decodificar(const std::string& texto) {
  // The page writes "&amp;" in its attributes.
  std::string r = texto;
  // The search goes on after the "&" just written, so one level is decoded: "&amp;amp;" becomes
  // "&amp;" and not "&".
  for (std::size_t p = r.find("&amp;"); p != std::string::npos; p = r.find("&amp;", p + 1)) r.replace(p, 5, "&");
  return r;
}

// A failed write is turned into EConsultaPortal, so callers meet it as they meet the portal's own
// errors.
void Gravar(const std::string& arquivo, const std::string& bytes) {
  try {
    rtl::ReplaceFile(arquivo, bytes);
  } catch (const std::runtime_error& e) {
    throw EConsultaPortal(e.what());
  }
}

}  // namespace

std::string RemoverTags(std::string html) {
  // After an erase the search resumes at the same position, because the following text has moved
  // there: "<b><i>x" becomes "<i>x" and then "x". A "<" that is never closed ends the loop and the
  // rest stays.
  for (std::size_t abre = html.find('<'); abre != std::string::npos; abre = html.find('<', abre)) {
    const std::size_t fecha = html.find('>', abre);
    if (fecha == std::string::npos) break;
    html.erase(abre, fecha - abre + 1);
  }
  return html;
}

// Leaves the lines of readable text, each ended by CR LF. "&nbsp;" is removed in any letter case,
// and blank lines are dropped.
std::string LimparTextoPagina(const std::string& texto) {
  std::string semEspacos = texto;
  for (std::size_t p = Minusculas(semEspacos).find("&nbsp;"); p != std::string::npos;
       p = Minusculas(semEspacos).find("&nbsp;", p))
    semEspacos.erase(p, 6);
  std::string limpo;
  std::size_t inicio = 0;
  while (inicio < semEspacos.size()) {
    std::size_t fim = semEspacos.find('\n', inicio);
    if (fim == std::string::npos) fim = semEspacos.size();
    std::string linha = semEspacos.substr(inicio, fim - inicio);
    // The CR of a CR LF page is taken off here because a full line end is added again below.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    inicio = fim + 1;
    if (rtl::Trim(linha).empty()) continue;
    bool codigo = false;
    // A line holding one of these is taken for script or style and dropped whole; the match is
    // case-sensitive.
    for (const char* palavra : {"function", "document", "{", "}"}) codigo = codigo || linha.find(palavra) != std::string::npos;
    if (!codigo) limpo += linha + "\r\n";
  }
  return limpo;
}

TConsultaPortal::TConsultaPortal(TEnderecoPortal endereco, net::THttpOptions http, std::string pasta)
    : endereco_(std::move(endereco)), http_(std::move(http)), pasta_(std::move(pasta)) {
  // Checked before anything is stored for use, so no object exists that would send the key over
  // plain http.
  if (endereco_.Base.rfind("https://", 0) != 0)
    throw EConsultaPortal("O endereço do portal da NF-e deve ser https://.");
  while (!endereco_.Base.empty() && endereco_.Base.back() == '/') endereco_.Base.pop_back();
  // The final address after redirects is what AoCarregar goes by, so they must be followed.
  http_.FollowRedirects = true;
  http_.CookieFile = (std::filesystem::path(pasta_) / "portal-nfe.cookies").string();
}

// This address is loaded, posted to and compared with the answer's, so a change here touches all
// three. The paths start with "/", which is why the constructor cuts trailing slashes from Base.
std::string TConsultaPortal::PaginaConsulta() const {
  return endereco_.Base + "/portal/consultaResumoCompletaAntiga.aspx?tipoConsulta=completa&tipoConteudo=" +
         net::UrlEncode(endereco_.TipoConteudo);
}
std::string TConsultaPortal::PaginaResultado() const {
  return endereco_.Base + "/portal/visualizacaoNFe/completa/Default.aspx";
}
std::string TConsultaPortal::PaginaImpressao() const {
  return endereco_.Base + "/PORTAL/visualizacaoNFe/completa/impressao.aspx";
}
std::string TConsultaPortal::PaginaCompleta() const {
  return endereco_.Base + "/portal/consultaCompleta.aspx?tipoConteudo=" + net::UrlEncode(endereco_.TipoConteudo);
}
std::string TConsultaPortal::PaginaInexistente() const { return endereco_.Base + "/portal/inexistente_completa.aspx"; }
std::string TConsultaPortal::ImagemCaptcha() const {
  return endereco_.Base + "/scripts/srf/intercepta/captcha.aspx?opt=image";
}

// Each call makes a new client; the cookie file named in http_ carries the session from one to the
// next.
net::THttpResponse TConsultaPortal::Buscar(const std::string& url) const {
  return net::THttpClient(http_).Get(url);
}

TCaptcha TConsultaPortal::NovaConsulta() {
  std::filesystem::remove(http_.CookieFile);  // a new session
  texto_.clear();
  const net::THttpResponse pagina = Buscar(PaginaConsulta());
  if (pagina.Status != 200) throw EConsultaPortal("Erro carregando URL: " + PaginaConsulta());
  // Names from an earlier page are dropped, so a field that is gone from the new one is noticed by
  // the check further down.
  campos_.clear();
  campoChave_.clear();
  campoCaptcha_.clear();
  botao_.clear();
  for (const std::string& tag : Tags(pagina.Body, "input")) {
    const std::string tipo = Minusculas(Atributo(tag, "type")), nome = Atributo(tag, "name");
    if (nome.empty()) continue;
    // The type is tested before the name, so a hidden field with "captcha" or "chave" in its name
    // is sent back as it came and not taken for a box to fill. Of the submit buttons the first
    // counts, and its value is stored already encoded.
    if (tipo == "hidden") campos_.emplace_back(nome, Decodificar(Atributo(tag, "value")));
    else if (tipo == "submit" && botao_.empty()) botao_ = nome + "=" + net::UrlEncode(Atributo(tag, "value"));
    else if (Contem(nome, "captcha")) campoCaptcha_ = nome;
    else if (Contem(nome, "chave")) campoChave_ = nome;
  }
  // The last captcha picture of the page counts.
  TCaptcha captcha;
  for (const std::string& tag : Tags(pagina.Body, "img")) {
    const std::string fonte = Decodificar(Atributo(tag, "src"));
    if (fonte.find("data:image/png;base64") != std::string::npos) {
      // The prefix "data:image/png;base64," is 22 characters long; what follows is the picture.
      std::string dados = fonte.size() > 22 ? fonte.substr(22) : std::string();
      std::erase(dados, '\r');
      std::erase(dados, '\n');
      const auto bytes = core::crypto::Base64Decode(dados);
      if (!bytes) throw EConsultaPortal("A imagem de verificação do portal não pôde ser lida.");
      captcha = {std::string(bytes->begin(), bytes->end()), "png"};
    } else if (fonte.find("/scripts/srf/intercepta/captcha.aspx?opt=image") != std::string::npos) {
      // The picture is asked for in the same session as the page, since the code typed later must
      // belong to that session.
      const net::THttpResponse imagem = Buscar(ImagemCaptcha());
      if (imagem.Status != 200) throw EConsultaPortal("Erro carregando URL: " + ImagemCaptcha());
      captcha = {imagem.Body, "gif"};
    }
  }
  // Without the picture or either field name the form cannot be answered, so it stops here and not
  // at the post.
  if (captcha.Bytes.empty() || campoChave_.empty() || campoCaptcha_.empty())
    throw EConsultaPortal("A página de consulta do portal não traz a imagem de verificação.");
  Gravar((std::filesystem::path(pasta_) / ("captcha." + captcha.Tipo)).string(), captcha.Bytes);
  return captcha;
}

std::string TConsultaPortal::LerXmlOnline(const std::string& chave, const std::string& captcha) {
  // The field name is known only after NovaConsulta has read a page, so an empty one means the
  // calls came in the wrong order.
  if (campoChave_.empty()) throw EConsultaPortal("Faça uma nova consulta antes de ler o XML.");
  std::string corpo;
  const auto campo = [&corpo](const std::string& nome, const std::string& valor) {
    corpo += (corpo.empty() ? "" : "&") + net::UrlEncode(nome) + "=" + net::UrlEncode(valor);
  };
  // The hidden fields go back unchanged and in page order, as a browser would send them.
  for (const auto& [nome, valor] : campos_) campo(nome, valor);
  campo(campoChave_, rtl::OnlyDigits(chave));
  campo(campoCaptcha_, rtl::Trim(captcha));
  // Appended as it is: passing it through `campo` would encode its value twice.
  if (!botao_.empty()) corpo += "&" + botao_;
  net::THttpResponse resposta =
      net::THttpClient(http_).Post(PaginaConsulta(), corpo, "application/x-www-form-urlencoded");
  return AoCarregar(resposta);
}

// Acts by the address the portal answered from.
std::string TConsultaPortal::AoCarregar(const net::THttpResponse& pagina) {
  const std::string& endereco = pagina.EffectiveUrl;
  // The result page only leads on to the print page, whose answer is judged by these same rules.
  if (endereco == PaginaResultado()) return AoCarregar(Buscar(PaginaImpressao()));
  if (endereco == PaginaCompleta() && pagina.Status == 200) {
    // Tags go first, so that lines which held nothing else are blank by the time the cleaning
    // drops them.
    texto_ = LimparTextoPagina(RemoverTags(pagina.Body));
    const std::filesystem::path pasta = std::filesystem::path(pasta_) / "ImportacaoNFe";
    std::filesystem::create_directories(pasta);
    return ConverterPaginaNFe(texto_, pasta.string());
  }
  if (endereco == PaginaInexistente())
    throw EConsultaPortal(
        "NF-e INEXISTENTE na base nacional, favor consultar esta NF-e no site da SEFAZ de origem.");
  // The portal shows its query page again when the answer did not match.
  if (endereco == PaginaConsulta())
    throw EConsultaPortal("O portal não aceitou a chave ou o código da imagem. Faça uma nova consulta.");
  // Reached by an unknown address, and also by the full page when its status is not 200.
  throw EConsultaPortal("Erro carregando URL: " + endereco);
}

}  // namespace purchasing
