/*
 * Sends mail with TSmtpClient to a small SMTP server on the loopback address, then checks what
 * that server recorded: the envelope, the login and the raw message text. The fixture supplies an
 * account, a full message with two attachment files, and a self-signed certificate that the server
 * presents and the account trusts. A test picks the server's TLS mode, changes the account or
 * message where needed, calls Send, and reads Session afterwards. The last two tests need no
 * server: one expects a refusal before any connection, the other calls the header helpers
 * directly.
 */
#include "platform/net/SmtpClient.h"

#include "platform/net/NetError.h"
#include "platform/net/tests/LoopbackServer.h"
#include "platform/net/tests/TestCertificates.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace net {
namespace {

using testing::MakeSelfSigned;
using testing::TLoopbackListener;
using testing::TMiniSmtpServer;
using testing::TSmtpServerOptions;
using testing::TSslContext;
using testing::TTestCertificate;
using testing_support::TempDir;
using testing_support::WriteFile;

// Base64 turns 3 bytes into 4 characters, with a last partial group padded, so 14 bytes give 4 *
// (16 / 3) = 20. EVP_EncodeBlock also writes a closing zero, which falls on the string's own
// terminator.
std::string Base64(const std::string& s) {
  std::string out(4 * ((s.size() + 2) / 3), '\0');
  out.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                      reinterpret_cast<const unsigned char*>(s.data()),
                                                      static_cast<int>(s.size()))));
  return out;
}

// Joins the decoded bytes of the encoded words and drops what stands between or after them, such
// as the address that follows a display name. A header without encoded words gives an empty
// string.
std::string DecodeWords(const std::string& header) {
  std::string out;
  std::size_t pos = 0;
  while ((pos = header.find("=?UTF-8?B?", pos)) != std::string::npos) {
    // The prefix "=?UTF-8?B?" is 10 characters long, so the payload starts at pos + 10.
    const std::size_t fim = header.find("?=", pos + 10);
    const std::string b64 = header.substr(pos + 10, fim - pos - 10);
    std::string bytes(b64.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
    // EVP_DecodeBlock returns 3 bytes for every 4 characters and counts padding as zero bytes.
    // "Tm8=" returns 3; taking off its one "=" leaves the 2 bytes of "No".
    std::size_t pad = b64.size() - b64.find_last_not_of('=') - 1;
    out += bytes.substr(0, static_cast<std::size_t>(n) - pad);
    pos = fim + 2;
  }
  return out;
}

// The line break in front of the name ties the match to the start of a line, so "To" does not
// match inside "Reply-To". Callers put a line break before the data so that the first header can
// be found too. The value ends at the next line break, and a missing header gives an empty string.
std::string HeaderLine(const std::string& data, const std::string& name) {
  const std::size_t pos = data.find("\r\n" + name + ": ");
  if (pos == std::string::npos) return {};
  const std::size_t inicio = pos + 4 + name.size();
  return data.substr(inicio, data.find("\r\n", inicio) - inicio);
}

class SmtpClientTest : public ::testing::Test {
protected:
  // The self-signed certificate is its own root, so naming it as the CA file is enough to verify
  // the server. The host is an IP address, which the certificate covers with its IP entry.
  TSmtpAccount Account(int port, TSmtpSecurity security) const {
    TSmtpAccount a;
    a.Host = "127.0.0.1";
    a.Port = port;
    a.User = "notas@posto.example";
    a.Password = "senha-smtp";
    a.Security = security;
    a.Tls.CaFile = cert.CertFile.string();
    return a;
  }
  // Writes both attachment files again on every call, then builds a message that uses every
  // address list, an accented subject and reply name, and a name with quotes inside.
  TMailMessage Message() {
    WriteFile(dir.Path() / "35240112345678000195650010000001231000001234.xml", xml);
    WriteFile(dir.Path() / "35240112345678000195650010000001231000001234.pdf", pdf);
    TMailMessage m;
    m.From = {"notas@posto.example", "Posto Boa Viagem Ltda"};
    m.To = {{"cliente@exemplo.com.br", ""}};
    m.Cc = {{"financeiro@exemplo.com.br", "Financeiro \"Central\""}};
    m.Bcc = {{"transportadora@exemplo.com.br", ""}};
    m.ReplyTo = {{"contato@posto.example", "João da Silva"}};
    m.Subject = "Emissão de Nota Fiscal Eletrônica Nº 123";
    m.HtmlBody = "<html><body><h3>Envio de Emissão de Nota </h3>Olá você acaba de receber…</body></html>";
    m.TextBody = "Olá você acaba de receber em anexo os arquivos.";
    // The second member stays empty; the message is still expected to carry the last part of the
    // path as the file name.
    m.Attachments = {{dir.Path() / "35240112345678000195650010000001231000001234.xml", "", "XML"},
                     {dir.Path() / "35240112345678000195650010000001231000001234.pdf", "", "PDF"}};
    return m;
  }

  // The order of these members matters: the certificate is written into dir, and the server
  // context is built from the certificate's files.
  TempDir dir;
  TTestCertificate cert = MakeSelfSigned(dir.Path(), "smtp", "localhost", "DNS:localhost,IP:127.0.0.1");
  TSslContext ssl{cert.CertFile.string(), cert.KeyFile.string()};
  const std::string xml = "<nfeProc versao=\"4.00\"><NFe/></nfeProc>";
  const std::string pdf = "%PDF-1.4 danfe";
};

TEST_F(SmtpClientTest, StartTlsAuthenticationAndTheMimeMessage) {
  // The flags false, true go with a StartTls account here, and true, false with an ImplicitTls one
  // below.
  TMiniSmtpServer smtp({ssl.get(), false, true});
  TSmtpClient(Account(smtp.Port(), TSmtpSecurity::StartTls)).Send(Message());
  const auto& s = smtp.Session();

  EXPECT_TRUE(s.tls);
  EXPECT_EQ(s.authUser, "notas@posto.example");
  EXPECT_EQ(s.authPassword, "senha-smtp");
  EXPECT_EQ(s.mailFrom, "<notas@posto.example>");
  // Comparing whole vectors fixes the order too: To, then Cc, then Bcc.
  EXPECT_EQ(s.rcptTo, (std::vector<std::string>{"<cliente@exemplo.com.br>", "<financeiro@exemplo.com.br>",
                                                "<transportadora@exemplo.com.br>"}));

  // The added line break lets HeaderLine find the first header. The reference keeps the temporary
  // string alive until the test ends.
  const std::string& d = "\r\n" + s.data;
  // The subject is 43 bytes, which is 60 Base64 characters, or 72 with the 12 of the wrapper. That
  // fits one encoded word of at most 75, so a single header line can hold it.
  EXPECT_EQ(DecodeWords(HeaderLine(d, "Subject")), "Emissão de Nota Fiscal Eletrônica Nº 123");
  EXPECT_EQ(HeaderLine(d, "From"), "\"Posto Boa Viagem Ltda\" <notas@posto.example>");
  EXPECT_EQ(HeaderLine(d, "To"), "<cliente@exemplo.com.br>");
  EXPECT_EQ(HeaderLine(d, "Cc"), "\"Financeiro \\\"Central\\\"\" <financeiro@exemplo.com.br>");
  EXPECT_EQ(DecodeWords(HeaderLine(d, "Reply-To")), "João da Silva");
  // The value depends on the clock, so the test can check no more than its presence.
  EXPECT_NE(HeaderLine(d, "Date"), "");
  EXPECT_NE(HeaderLine(d, "Message-ID").find("@posto.example>"), std::string::npos);
  // Blind copies are in the envelope only.
  EXPECT_EQ(d.find("transportadora"), std::string::npos);
  EXPECT_EQ(d.find("Bcc"), std::string::npos);

  EXPECT_NE(d.find("multipart/mixed"), std::string::npos);
  EXPECT_NE(d.find("multipart/alternative"), std::string::npos);
  EXPECT_NE(d.find("text/plain; charset=UTF-8"), std::string::npos);
  EXPECT_NE(d.find("text/html; charset=UTF-8"), std::string::npos);
  EXPECT_NE(d.find("filename=\"35240112345678000195650010000001231000001234.xml\""), std::string::npos);
  EXPECT_NE(d.find("Content-Description: XML"), std::string::npos);
  EXPECT_NE(d.find("Content-Description: PDF"), std::string::npos);
  EXPECT_NE(d.find("application/pdf"), std::string::npos);
  // The XML's 39 bytes become 52 characters and the PDF's 14 become 20. Both stay under MIME's
  // limit of 76 per line, so they can be searched for unbroken.
  EXPECT_NE(d.find(Base64(xml)), std::string::npos);
  EXPECT_NE(d.find(Base64(pdf)), std::string::npos);
}

TEST_F(SmtpClientTest, ImplicitTls) {
  TMiniSmtpServer smtp({ssl.get(), true, false});
  TSmtpClient(Account(smtp.Port(), TSmtpSecurity::ImplicitTls)).Send(Message());
  const auto& s = smtp.Session();
  EXPECT_TRUE(s.tls);
  EXPECT_EQ(s.authPassword, "senha-smtp");
  EXPECT_NE(s.data.find("Content-Description: XML"), std::string::npos);
}

// Without the CA file nothing vouches for the self-signed certificate. Send must throw, and the
// empty login and sender show that the session stopped before either was given.
TEST_F(SmtpClientTest, UntrustedServerIsRefusedBeforeTheLogin) {
  TMiniSmtpServer smtp({ssl.get(), false, true});
  TSmtpAccount a = Account(smtp.Port(), TSmtpSecurity::StartTls);
  a.Tls.CaFile.clear();
  EXPECT_THROW(TSmtpClient(a).Send(Message()), ENetError);
  const auto& s = smtp.Session();
  EXPECT_EQ(s.authPassword, "");
  EXPECT_EQ(s.mailFrom, "");
}

// The account still asks for a login, but the connection has no encryption. The client must give
// up with ENetError, and the password may not appear in the error's text either.
TEST_F(SmtpClientTest, PasswordIsNeverSentInTheClear) {
  TMiniSmtpServer smtp({nullptr, false, false});  // no STARTTLS to offer
  try {
    TSmtpClient(Account(smtp.Port(), TSmtpSecurity::None)).Send(Message());
    FAIL() << "sent over a plain connection";
  } catch (const ENetError& e) {
    EXPECT_EQ(std::string(e.what()).find("senha-smtp"), std::string::npos);
  }
  const auto& s = smtp.Session();
  // A search with rfind from position 0 can match only at the start, so this tests whether a
  // command begins with AUTH.
  for (const auto& c : s.commands) EXPECT_EQ(c.rfind("AUTH", 0), std::string::npos) << c;
  EXPECT_EQ(s.authPassword, "");
}

TEST_F(SmtpClientTest, PlainRelayWithoutCredentials) {
  TMiniSmtpServer smtp({nullptr, false, false});
  TSmtpAccount a = Account(smtp.Port(), TSmtpSecurity::None);
  // With no login to protect, a plain connection is acceptable, unlike in the test above.
  a.Authenticate = false;
  TMailMessage m = Message();
  // With the text body alone there is no second form of the message to offer, so no
  // multipart/alternative part is expected.
  m.HtmlBody.clear();
  m.Attachments.clear();
  TSmtpClient(a).Send(m);
  const auto& s = smtp.Session();
  EXPECT_FALSE(s.tls);
  EXPECT_NE(s.data.find("text/plain; charset=UTF-8"), std::string::npos);
  EXPECT_EQ(s.data.find("multipart/alternative"), std::string::npos);
}

// A line break inside a value would end its header and start a new one. The words may still appear
// in the message, but not at the start of a line, hence the line break in the searches.
TEST_F(SmtpClientTest, LineBreaksCannotAddHeaders) {
  TMiniSmtpServer smtp({ssl.get(), false, true});
  TMailMessage m = Message();
  m.Subject = "Nota\r\nBcc: intruso@mal.example";
  m.From.Name = "Posto\r\nX-Injetado: 1";
  TSmtpClient(Account(smtp.Port(), TSmtpSecurity::StartTls)).Send(m);
  const std::string d = "\r\n" + smtp.Session().data;
  EXPECT_EQ(d.find("\r\nBcc:"), std::string::npos);
  EXPECT_EQ(d.find("\r\nX-Injetado:"), std::string::npos);
  // The two spaces stand for the carriage return and the line feed, one for each.
  EXPECT_EQ(HeaderLine(d, "Subject"), "Nota  Bcc: intruso@mal.example");
}

TEST_F(SmtpClientTest, BadMessagesAreRefusedBeforeConnecting) {
  int porta;
  {
    // The listener lives only in this block and its port number is kept. A client that connected
    // first would report a connection error instead of the texts expected below.
    TLoopbackListener fechado;
    porta = fechado.Port();
  }
  const TSmtpClient cliente(Account(porta, TSmtpSecurity::StartTls));
  // Returns the error's text, or "enviado" when Send raises nothing, so a message accepted by
  // mistake fails the comparison.
  const auto motivo = [&](const TMailMessage& m) {
    try {
      cliente.Send(m);
    } catch (const ENetError& e) {
      return std::string(e.what());
    }
    return std::string("enviado");
  };
  TMailMessage m = Message();
  // Placed as it is between angle brackets, this address would close the RCPT TO command and add a
  // second one.
  m.To = {{"cliente@exemplo.com.br>\r\nRCPT TO:<outro@x.example", ""}};
  EXPECT_NE(motivo(m).find("Endereço de e-mail inválido"), std::string::npos);
  m = Message();
  m.To = {{"sem-arroba", ""}};
  EXPECT_NE(motivo(m).find("Endereço de e-mail inválido"), std::string::npos);
  m = Message();
  m.To.clear();
  m.Cc.clear();
  m.Bcc.clear();
  EXPECT_EQ(motivo(m), "Nenhum destinatário informado");
  m = Message();
  // The missing file comes after two that exist, so the check has to reach the end of the list.
  m.Attachments.push_back({dir.Path() / "nao-existe.pdf", "", "PDF"});
  EXPECT_NE(motivo(m).find("Anexo não encontrado"), std::string::npos);
}

TEST(SmtpHeaderTest, EncodedWordsKeepTheTextWhole) {
  EXPECT_EQ(TSmtpClient::EncodeHeaderText("Nota 123"), "Nota 123");
  // These 87 bytes need 116 Base64 characters. A 75-character word has room for 60 beside its 12
  // of wrapper, so the text takes at least two words.
  const std::string longo = "Carta de Correção da Nota Fiscal Eletrônica Nº 000123 — emitida às 10h, série 1";
  const std::string codificado = TSmtpClient::EncodeHeaderText(longo);
  EXPECT_EQ(DecodeWords(codificado), longo);
  EXPECT_EQ(codificado.find('\r'), std::string::npos);
  std::size_t pos = 0;
  while ((pos = codificado.find("=?UTF-8?B?", pos)) != std::string::npos) {
    const std::size_t fim = codificado.find("?=", pos);
    // fim is where the closing "?=" starts, so 2 is added to count it.
    EXPECT_LE(fim - pos + 2, 75u);  // an encoded word's limit
    pos = fim;
  }
  EXPECT_EQ(TSmtpClient::FormatAddress({"a@b.example", ""}), "<a@b.example>");
  EXPECT_EQ(TSmtpClient::FormatAddress({"a@b.example", "Ana"}), "\"Ana\" <a@b.example>");
  // FormatAddress checks the address as well as formatting it: a space inside is refused.
  EXPECT_THROW(TSmtpClient::FormatAddress({"a b@c.example", ""}), ENetError);
}

}  // namespace
}  // namespace net
