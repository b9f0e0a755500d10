/*
 * Turns a TMailMessage into an SMTP envelope, header lines and a MIME tree, and gives all three to
 * libcurl for one transfer. Send drives the work: it checks the recipients, port and sender,
 * settles the security level, then fills the curl handle using the helpers above it, which
 * validate or encode text and throw ENetError when they cannot. Perform comes last, so a bad
 * address or a missing attachment stops the mail before any connection is made. The handle only
 * borrows the lists and the tree, so they stay in scope until Send ends.
 */
#include "platform/net/SmtpClient.h"

#include "platform/net/CurlHandle.h"
#include "platform/net/NetError.h"

#include <array>
#include <cctype>
#include <ctime>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace net {
namespace {

// Owns a curl_slist. libcurl keeps just the pointer for list options, so the object has to outlive
// the transfer that uses it.
struct TSlist {
  curl_slist* lista = nullptr;
  ~TSlist() { curl_slist_free_all(lista); }
  void Add(const std::string& linha) {
    // A failed append returns null and leaves the old list untouched; going through a second
    // variable keeps that list reachable for the destructor. The text is copied, so temporaries
    // may be passed.
    curl_slist* nova = curl_slist_append(lista, linha.c_str());
    if (!nova) throw ENetError("Memória insuficiente para a mensagem");
    lista = nova;
  }
};

// Freeing the top tree also frees its parts and the subtrees attached to them.
struct TMimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// Addresses go into SMTP commands and headers: one '@', no blanks, no
// characters that end or open a command, a header or an address list.
void CheckAddress(const std::string& endereco) {
  const std::size_t arroba = endereco.find('@');
  // Exactly one '@' with text on both sides: "a@b" passes, while "@b", "a@" and "a@b@c" fail.
  bool ok = arroba != std::string::npos && arroba > 0 && arroba + 1 < endereco.size() &&
            endereco.find('@', arroba + 1) == std::string::npos;
  for (char c : endereco) {
    const auto u = static_cast<unsigned char>(c);
    // The comparison is on unsigned values, so UTF-8 bytes from 0x80 up are not mistaken for
    // control characters. The first test covers NUL, tab, CR, LF and the blank.
    if (u <= 0x20 || u == 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' || c == ')' ||
        c == '\\')
      ok = false;
  }
  if (!ok) throw ENetError("Endereço de e-mail inválido: \"" + endereco + "\"");
}

// Control characters, tab included, count as not plain; an empty text is plain.
bool PlainAscii(const std::string& s) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) return false;
  }
  return true;
}

std::string Base64(const std::string& bytes) {
  // Four characters for each started group of three bytes: 45 bytes give 60, 46 give 64.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  // EVP_EncodeBlock writes a NUL after the text but leaves it out of the count; it lands on the
  // string's own terminator.
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Line breaks have no place in a header value: they become blanks.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return s;
}

std::string RfcDate() {
  std::time_t agora = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a local struct, so sendings on several threads share no static buffer.
  localtime_r(&agora, &local);
  std::array<char, 64> buf{};
  std::strftime(buf.data(), buf.size(), "%a, %d %b %Y %H:%M:%S %z", &local);
  return buf.data();
}

std::string MessageId(const std::string& remetente) {
  unsigned char aleatorio[16];
  if (RAND_bytes(aleatorio, sizeof aleatorio) != 1) throw ENetError("Falha ao gerar o identificador da mensagem");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : aleatorio) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return "<" + id + remetente.substr(remetente.find('@')) + ">";
}

// The extension is lower-cased first, so "NOTA.XML" is still XML; an unlisted or absent extension
// gives the generic binary type.
std::string ContentTypeOf(const std::filesystem::path& arquivo) {
  std::string ext = arquivo.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".xml") return "application/xml";
  if (ext == ".pdf") return "application/pdf";
  if (ext == ".txt") return "text/plain";
  if (ext == ".zip") return "application/zip";
  return "application/octet-stream";
}

void CheckMime(CURLcode code) {
  if (code != CURLE_OK) throw ENetError(std::string("Erro ao montar a mensagem: ") + curl_easy_strerror(code));
}

void AddTextPart(curl_mime* mime, const std::string& texto, const char* tipo) {
  curl_mimepart* parte = curl_mime_addpart(mime);
  if (!parte) throw ENetError("Memória insuficiente para a mensagem");
  // The size is passed explicitly, so a NUL inside the text does not cut it short. The part
  // belongs to the tree, which leaves nothing to free here when a check throws.
  CheckMime(curl_mime_data(parte, texto.data(), texto.size()));
  CheckMime(curl_mime_type(parte, tipo));
  CheckMime(curl_mime_encoder(parte, "quoted-printable"));
}

// The body part: one text, or the plain text and the HTML as alternatives.
void AddBody(CURL* curl, curl_mime* mime, const TMailMessage& m) {
  const bool html = !m.HtmlBody.empty();
  const bool texto = !m.TextBody.empty();
  if (html && texto) {
    curl_mime* alternativas = curl_mime_init(curl);
    if (!alternativas) throw ENetError("Memória insuficiente para a mensagem");
    // Until it is attached to a part, nothing owns this inner tree, so each failure path before
    // that has to free it by hand.
    try {
      // The order matters: in multipart/alternative the last version a mail reader can show is
      // preferred, so the HTML follows the plain text.
      AddTextPart(alternativas, m.TextBody, "text/plain; charset=UTF-8");
      AddTextPart(alternativas, m.HtmlBody, "text/html; charset=UTF-8");
    } catch (...) {
      curl_mime_free(alternativas);
      throw;
    }
    curl_mimepart* parte = curl_mime_addpart(mime);
    if (!parte) {
      curl_mime_free(alternativas);
      throw ENetError("Memória insuficiente para a mensagem");
    }
    CheckMime(curl_mime_subparts(parte, alternativas));  // the part owns it from here
    CheckMime(curl_mime_type(parte, "multipart/alternative"));
  } else {
    // With neither body set, an empty text/plain part is sent.
    AddTextPart(mime, html ? m.HtmlBody : m.TextBody, html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
  }
}

void AddAttachment(curl_mime* mime, const TMailAttachment& anexo) {
  std::error_code ec;
  // Checked up front for a clear message; libcurl reads the contents during the transfer, so the
  // file must still be there when Perform runs.
  if (!std::filesystem::is_regular_file(anexo.File, ec))
    throw ENetError("Anexo não encontrado: " + anexo.File.string());
  curl_mimepart* parte = curl_mime_addpart(mime);
  if (!parte) throw ENetError("Memória insuficiente para a mensagem");
  CheckMime(curl_mime_filedata(parte, anexo.File.c_str()));
  const std::string nome = OneLine(anexo.FileName.empty() ? anexo.File.filename().string() : anexo.FileName);
  // curl_mime_filedata has already set a name taken from the path, so this call must come after it
  // to replace that name.
  CheckMime(curl_mime_filename(parte, nome.c_str()));
  CheckMime(curl_mime_type(parte, ContentTypeOf(anexo.File).c_str()));
  CheckMime(curl_mime_encoder(parte, "base64"));
  if (!anexo.Description.empty()) {
    curl_slist* cabecalho =
        curl_slist_append(nullptr, ("Content-Description: " + TSmtpClient::EncodeHeaderText(anexo.Description)).c_str());
    if (!cabecalho) throw ENetError("Memória insuficiente para a mensagem");
    // The 1 hands the list over to the part, which frees it later; a TSlist here would free it
    // twice.
    CheckMime(curl_mime_headers(parte, cabecalho, 1));
  }
}

}  // namespace

std::string TSmtpClient::EncodeHeaderText(const std::string& utf8) {
  const std::string linha = OneLine(utf8);
  if (PlainAscii(linha)) return linha;
  // Encoded words of at most 45 bytes each (60 base64 characters), never
  // splitting a UTF-8 sequence.
  std::string saida;
  std::size_t pos = 0;
  while (pos < linha.size()) {
    // The cut moves back off UTF-8 continuation bytes (10xxxxxx). If a two-byte character sits at
    // offsets 44 and 45, the word ends at 44 and the next one starts with the whole character.
    std::size_t fim = std::min(linha.size(), pos + 45);
    while (fim < linha.size() && fim > pos && (static_cast<unsigned char>(linha[fim]) & 0xC0) == 0x80) --fim;
    // Readers drop the blank between two adjacent encoded words, so it does not show up in the
    // decoded text.
    if (!saida.empty()) saida += " ";
    saida += "=?UTF-8?B?" + Base64(linha.substr(pos, fim - pos)) + "?=";
    pos = fim;
  }
  return saida;
}

std::string TSmtpClient::FormatAddress(const TMailAddress& a) {
  CheckAddress(a.Address);
  if (a.Name.empty()) return "<" + a.Address + ">";
  const std::string nome = OneLine(a.Name);
  // An encoded word is not recognised inside quotes, so this form goes unquoted.
  if (!PlainAscii(nome)) return EncodeHeaderText(nome) + " <" + a.Address + ">";
  std::string citado;
  for (char c : nome) {
    // A quote or backslash would end or alter the quoted name: Ana "Bia" becomes "Ana \"Bia\"".
    if (c == '"' || c == '\\') citado += '\\';
    citado += c;
  }
  return "\"" + citado + "\" <" + a.Address + ">";
}

void TSmtpClient::Send(const TMailMessage& m) const {
  if (m.To.empty() && m.Cc.empty() && m.Bcc.empty()) throw ENetError("Nenhum destinatário informado");
  if (account_.Port <= 0 || account_.Port > 65535)
    throw ENetError("Porta SMTP inválida: " + std::to_string(account_.Port));
  CheckAddress(m.From.Address);

  // A user name is ignored when Authenticate is off, and the flag alone, without a user, sends no
  // login.
  const bool credenciais = account_.Authenticate && !account_.User.empty();
  const TSmtpSecurity seguranca =
      account_.Security == TSmtpSecurity::None && credenciais ? TSmtpSecurity::StartTls : account_.Security;

  TCurlHandle curl("smtp,smtps");
  const std::string esquema = seguranca == TSmtpSecurity::ImplicitTls ? "smtps://" : "smtp://";
  const std::string url = esquema + TCurlHandle::UrlHost(account_.Host) + ":" + std::to_string(account_.Port);
  curl.Set(CURLOPT_URL, url.c_str());
  curl.ApplyTls(account_.Tls);
  // CURLUSESSL_ALL makes the transfer fail when the upgrade is refused, instead of going on in
  // clear text.
  if (seguranca == TSmtpSecurity::StartTls) curl.Set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl.ApplyTimeouts(account_.ConnectTimeoutMs, account_.TimeoutMs);
  if (credenciais) {
    curl.Set(CURLOPT_USERNAME, account_.User.c_str());
    curl.Set(CURLOPT_PASSWORD, account_.Password.c_str());
  }

  curl.Set(CURLOPT_MAIL_FROM, ("<" + m.From.Address + ">").c_str());
  TSlist destinatarios;
  // The envelope decides who receives the mail. Bcc addresses appear here and in none of the
  // headers below; an address listed twice is added twice.
  for (const auto* lista : {&m.To, &m.Cc, &m.Bcc})
    for (const auto& d : *lista) {
      CheckAddress(d.Address);
      destinatarios.Add("<" + d.Address + ">");
    }
  // Set after the loop, because the list's head is null until the first Add.
  curl.Set(CURLOPT_MAIL_RCPT, destinatarios.lista);

  const auto juntar = [](const std::vector<TMailAddress>& lista) {
    std::string s;
    // FormatAddress checks each address again, and for Reply-To this is the first check.
    for (const auto& a : lista) s += (s.empty() ? "" : ", ") + FormatAddress(a);
    return s;
  };
  TSlist cabecalhos;
  cabecalhos.Add("Date: " + RfcDate());
  cabecalhos.Add("From: " + FormatAddress(m.From));
  if (!m.To.empty()) cabecalhos.Add("To: " + juntar(m.To));
  if (!m.Cc.empty()) cabecalhos.Add("Cc: " + juntar(m.Cc));
  if (!m.ReplyTo.empty()) cabecalhos.Add("Reply-To: " + juntar(m.ReplyTo));
  cabecalhos.Add("Subject: " + EncodeHeaderText(m.Subject));
  cabecalhos.Add("Message-ID: " + MessageId(m.From.Address));
  curl.Set(CURLOPT_HTTPHEADER, cabecalhos.lista);

  // Declared after the curl handle and therefore freed before it.
  std::unique_ptr<curl_mime, TMimeDeleter> mime(curl_mime_init(curl.get()));
  if (!mime) throw ENetError("Memória insuficiente para a mensagem");
  AddBody(curl.get(), mime.get(), m);
  for (const auto& anexo : m.Attachments) AddAttachment(mime.get(), anexo);
  curl.Set(CURLOPT_MIMEPOST, mime.get());

  curl.Perform("Falha ao enviar e-mail por " + account_.Host);
}

}  // namespace net
