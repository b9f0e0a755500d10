/*
 * Runs a one-session mail server for a test, then turns what the client sent into a TMensagem and
 * a list of complaints. The constructor makes the certificate and starts the server; the first
 * call to Mensagem() or Problemas() triggers Ler(), which takes the session, compares TLS, login
 * and envelope with what is expected, undoes the SMTP framing and hands the text to LerEntidade().
 * That function walks the MIME tree, using Separar() to split headers from body and Decodificar()
 * to undo the transfer encoding. Results are kept, so later calls give the first reading again.
 */
#include "tests/smtp/ServidorSmtp.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

#include "platform/net/tests/LoopbackServer.h"
#include "platform/net/tests/TestCertificates.h"

namespace testing_smtp {

namespace {

std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Aparar(const std::string& s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return {};
  return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// Line breaks go first, since a MIME body is wrapped and EVP_DecodeBlock wants whole groups of
// four characters. It turns each group into three bytes and counts padding as zero bytes, so these
// are cut afterwards: "TQ==" decodes to 3 bytes, pad is 2, and "M" remains. Input it refuses gives
// an empty string.
std::string Base64(const std::string& texto) {
  std::string limpo;
  for (char c : texto)
    if (!std::isspace(static_cast<unsigned char>(c))) limpo += c;
  std::string r(limpo.size() / 4 * 3 + 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                                reinterpret_cast<const unsigned char*>(limpo.data()), static_cast<int>(limpo.size()));
  if (n < 0) return {};
  r.resize(static_cast<std::size_t>(n));
  const std::size_t pad = limpo.size() >= 2 && limpo.substr(limpo.size() - 2) == "==" ? 2
                          : !limpo.empty() && limpo.back() == '=' ? 1 : 0;
  r.resize(r.size() - std::min(pad, r.size()));
  return r;
}

// Copies plain characters, drops "=" before CR LF (the line goes on) and turns "=" with two hex
// digits into one byte: "a=3Db" becomes "a=b". An "=" with fewer than two characters after it is
// left out.
std::string QuotedPrintable(const std::string& texto) {
  std::string r;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '=') {
      r += texto[i];
    } else if (i + 2 < texto.size() && texto[i + 1] == '\r' && texto[i + 2] == '\n') {
      i += 2;  // soft line break
    } else if (i + 2 < texto.size()) {
      r += static_cast<char>(std::stoi(texto.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
  }
  return r;
}

// "=?UTF-8?B?...?=" words decoded; other text as it stands.
std::string Palavras(const std::string& valor) {
  std::string r, resto = valor;
  for (;;) {
    const auto i = resto.find("=?");
    if (i == std::string::npos) break;
    const auto q1 = resto.find('?', i + 2), q2 = q1 == std::string::npos ? q1 : resto.find('?', q1 + 1);
    // The search starts after the second "?" because Q text may itself begin with "=": in
    // "=?UTF-8?Q?=C3..." that "?" and "=" would otherwise pass for the end of the word.
    const auto fim = q2 == std::string::npos ? q2 : resto.find("?=", q2 + 1);
    if (fim == std::string::npos) break;
    // Blanks alone before an encoded word are dropped, because a long subject is split into
    // several words whose separating space is not part of the text. Other text keeps its spaces.
    r += Aparar(resto.substr(0, i)).empty() ? "" : resto.substr(0, i);
    const std::string codificacao = Minusculas(resto.substr(q1 + 1, q2 - q1 - 1));
    const std::string texto = resto.substr(q2 + 1, fim - q2 - 1);
    r += codificacao == "b" ? Base64(texto) : QuotedPrintable(texto);
    resto = resto.substr(fim + 2);
  }
  return r + resto;
}

struct TParte {
  std::vector<std::pair<std::string, std::string>> Cabecalhos;  // name in lower case
  std::string Corpo;
  std::string Cabecalho(const std::string& nome) const {
    for (const auto& [n, v] : Cabecalhos)
      if (n == nome) return v;
    return {};
  }
};

// Splits at the first blank line; without one the whole text is headers and the body is empty. A
// header is held in `linha` until the next one starts, because folded lines may still extend it:
// "Subject: a", then " b", is stored as ("subject", "a b"). The last call to guardar() stores the
// header still pending.
TParte Separar(const std::string& texto) {
  TParte p;
  std::size_t fim = texto.find("\r\n\r\n");
  const std::string cabecalhos = fim == std::string::npos ? texto : texto.substr(0, fim);
  p.Corpo = fim == std::string::npos ? std::string() : texto.substr(fim + 4);
  std::string linha;
  std::size_t pos = 0;
  const auto guardar = [&] {
    if (linha.empty()) return;
    const auto dp = linha.find(':');
    if (dp != std::string::npos) p.Cabecalhos.emplace_back(Minusculas(Aparar(linha.substr(0, dp))), Aparar(linha.substr(dp + 1)));
    linha.clear();
  };
  while (pos <= cabecalhos.size()) {
    std::size_t nl = cabecalhos.find("\r\n", pos);
    if (nl == std::string::npos) nl = cabecalhos.size();
    const std::string l = cabecalhos.substr(pos, nl - pos);
    if (!l.empty() && (l[0] == ' ' || l[0] == '\t')) linha += " " + Aparar(l);  // folded
    else {
      guardar();
      linha = l;
    }
    pos = nl + 2;
  }
  guardar();
  return p;
}

// A parameter of a header value (boundary="...", filename=...).
std::string Parametro(const std::string& valor, const std::string& nome) {
  // The lower-case copy serves only to find the name, so `nome` must be given in lower case. The
  // value is cut from the original, because a boundary is case-sensitive.
  const std::string baixo = Minusculas(valor);
  auto i = baixo.find(nome + "=");
  if (i == std::string::npos) return {};
  i += nome.size() + 1;
  if (i < valor.size() && valor[i] == '"') return valor.substr(i + 1, valor.find('"', i + 1) - i - 1);
  return Aparar(valor.substr(i, valor.find(';', i) - i));
}

std::string Decodificar(const TParte& p) {
  const std::string cte = Minusculas(p.Cabecalho("content-transfer-encoding"));
  if (cte == "base64") return Base64(p.Corpo);
  if (cte == "quoted-printable") return QuotedPrintable(p.Corpo);
  return p.Corpo;
}

// Calls itself for each part of a multipart entity, so nested containers all fill the same flat
// TMensagem. Of the leaves, only attachments and HTML are kept; a plain text alternative is passed
// over, and a later HTML part replaces an earlier one.
void LerEntidade(const std::string& texto, TMensagem& m) {
  const TParte p = Separar(texto);
  const std::string tipo = p.Cabecalho("content-type");
  if (Minusculas(tipo).rfind("multipart/", 0) == 0) {
    const std::string limite = "--" + Parametro(tipo, "boundary");
    std::size_t pos = p.Corpo.find(limite);
    while (pos != std::string::npos) {
      pos += limite.size();
      if (p.Corpo.compare(pos, 2, "--") == 0) break;
      pos = p.Corpo.find("\r\n", pos);
      if (pos == std::string::npos) break;
      pos += 2;
      // The CR LF before a delimiter belongs to the delimiter, so it stays out of the part. Adding
      // 2 afterwards puts `pos` back on the delimiter's dashes, where the loop expects it. A part
      // with no delimiter after it is not read.
      const std::size_t proximo = p.Corpo.find("\r\n" + limite, pos);
      if (proximo == std::string::npos) break;
      LerEntidade(p.Corpo.substr(pos, proximo - pos), m);
      pos = proximo + 2;
    }
    return;
  }
  const std::string disposicao = p.Cabecalho("content-disposition");
  const std::string nome = Parametro(disposicao, "filename");
  // Tested before the HTML case, so that an attached HTML file is not taken for the body.
  if (!nome.empty() || Minusculas(disposicao).rfind("attachment", 0) == 0) {
    m.Anexos.push_back({nome, Palavras(p.Cabecalho("content-description")), tipo, Decodificar(p)});
  } else if (Minusculas(tipo).rfind("text/html", 0) == 0) {
    m.Html = Decodificar(p);
  }
}

std::string SemSinais(std::string s) {
  s = Aparar(s);
  if (!s.empty() && s.front() == '<') s = s.substr(1);
  const auto fim = s.find('>');
  return fim == std::string::npos ? s : s.substr(0, fim);
}

}  // namespace

// Matches the exact name and gives the first hit, or null. The pointer refers to an element of
// Anexos and lasts only while that vector is unchanged.
const TAnexo* TMensagem::Anexo(const std::string& nome) const {
  for (const TAnexo& a : Anexos)
    if (a.Nome == nome) return &a;
  return nullptr;
}

TServidorSmtp::TServidorSmtp(std::string usuario, std::string senha, bool implicitTls)
    : usuario_(std::move(usuario)), senha_(std::move(senha)) {
  const auto cert = net::testing::MakeSelfSigned(pasta_.Path(), "smtp", "localhost", "DNS:localhost,IP:127.0.0.1");
  ca_ = cert.CertFile.string();
  // The context is held in tls_, declared before servidor_, so the server is destroyed first and
  // never outlives the context it was given.
  tls_ = std::make_unique<net::testing::TSslContext>(cert.CertFile.string(), cert.KeyFile.string());
  net::testing::TSmtpServerOptions opcoes;
  opcoes.tls = tls_->get();
  opcoes.implicitTls = implicitTls;
  servidor_ = std::make_unique<net::testing::TMiniSmtpServer>(opcoes);
}

// Defined here because the header only forward-declares the types its unique_ptr members must
// destroy.
TServidorSmtp::~TServidorSmtp() = default;

int TServidorSmtp::Porta() const { return servidor_->Port(); }
std::string TServidorSmtp::ArquivoCa() const { return ca_; }

const TMensagem& TServidorSmtp::Mensagem() {
  Ler();
  return mensagem_;
}

std::vector<std::string> TServidorSmtp::Problemas() {
  Ler();
  return problemas_;
}

void TServidorSmtp::Ler() {
  if (lido_) return;
  // Set before any work, so the session is read once and the problems are not recorded twice.
  lido_ = true;
  const net::testing::TSmtpSession& s = servidor_->Session();
  TMensagem& m = mensagem_;
  m.Tls = s.tls;
  m.Usuario = s.authUser;
  m.EnvelopeDe = SemSinais(s.mailFrom);
  for (const std::string& r : s.rcptTo) m.EnvelopePara.push_back(SemSinais(r));
  // The credentials and the message only ever after TLS.
  bool tls = false;
  for (const std::string& c : s.commands) {
    const std::string verbo = Minusculas(c.substr(0, c.find(' ')));
    if (verbo == "starttls") tls = true;
    if ((verbo == "auth" || verbo == "mail") && !tls && !s.tls) problemas_.push_back(c + " antes do TLS");
  }
  if (!s.tls) problemas_.push_back("sessão sem TLS");
  if (s.authUser != usuario_ || s.authPassword != senha_) problemas_.push_back("credenciais recusadas: " + s.authUser);
  std::string dados = s.data;
  // Drops the closing dot line but keeps the CR LF that ends the last text line, hence 3 of the 5
  // characters.
  if (dados.size() >= 5 && dados.compare(dados.size() - 5, 5, "\r\n.\r\n") == 0) dados.resize(dados.size() - 3);
  // A CR LF put in front lets the search below treat the first line like the others; it is removed
  // again after the loop. The search resumes past the dot that was kept, so a line sent as "..."
  // becomes ".." and loses no second dot.
  dados = "\r\n" + dados;
  // Dot-stuffing: a line's leading dot was doubled by the client.
  for (std::size_t i = dados.find("\r\n.."); i != std::string::npos; i = dados.find("\r\n..", i + 3))
    dados.erase(i + 2, 1);
  dados.erase(0, 2);
  const TParte cabeca = Separar(dados);
  m.De = cabeca.Cabecalho("from");
  m.Para = cabeca.Cabecalho("to");
  m.Assunto = Palavras(cabeca.Cabecalho("subject"));
  if (!cabeca.Cabecalho("bcc").empty()) problemas_.push_back("cópia oculta exposta no cabeçalho");
  // From may carry a display name, so containing the address is enough. The empty case needs its
  // own test, since find() of an empty string always succeeds.
  if (m.De.find(m.EnvelopeDe) == std::string::npos || m.EnvelopeDe.empty())
    problemas_.push_back("remetente do envelope (" + m.EnvelopeDe + ") difere do cabeçalho From: " + m.De);
  if (m.EnvelopePara.empty()) problemas_.push_back("nenhum destinatário");
  // Reads the same text from its headers again, as the outermost entity, and must run before the
  // loop that checks the attachments' names.
  LerEntidade(dados, m);
  for (const TAnexo& a : m.Anexos)
    if (a.Nome.empty() || a.Nome.find('/') != std::string::npos || a.Nome.find('\\') != std::string::npos)
      problemas_.push_back("anexo com nome inválido: " + a.Nome);
}

}  // namespace testing_smtp
