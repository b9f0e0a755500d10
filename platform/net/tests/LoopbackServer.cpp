#include "platform/net/tests/LoopbackServer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <poll.h>
#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace net::testing {
namespace {

constexpr int kWaitMs = 5000;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string DecodeBase64(const std::string& text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  std::size_t pad = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) ++pad;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

void SplitCommand(const std::string& line, std::string& verb, std::string& arg) {
  const std::size_t space = line.find(' ');
  verb = Upper(line.substr(0, space));
  arg = space == std::string::npos ? "" : line.substr(space + 1);
}

}  // namespace

TSslContext::TSslContext(const std::string& certFile, const std::string& keyFile) : ctx_(SSL_CTX_new(TLS_server_method())) {
  if (!ctx_ || SSL_CTX_use_certificate_file(ctx_, certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("test TLS context");
}

TSslContext::~TSslContext() { SSL_CTX_free(ctx_); }

TLoopbackListener::TLoopbackListener(int backlog) {
  // A client that gives up (an untrusted certificate) closes while the
  // server still writes; TLS writes cannot ask for MSG_NOSIGNAL.
  static const bool semSigpipe = (::signal(SIGPIPE, SIG_IGN), true);
  (void)semSigpipe;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, backlog) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("loopback listener");
  port_ = ntohs(addr.sin_port);
}

TLoopbackListener::~TLoopbackListener() { Close(); }

void TLoopbackListener::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int TLoopbackListener::Accept(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return -1;
  return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

TTestConnection::~TTestConnection() {
  if (ssl_) {
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
  }
  ::close(fd_);
}

bool TTestConnection::StartTls(SSL_CTX* ctx) {
  ssl_ = SSL_new(ctx);
  SSL_set_fd(ssl_, fd_);
  // The handshake is blocking; a client that stalls is cut off by the receive time-out.
  timeval tv{kWaitMs / 1000, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (SSL_accept(ssl_) != 1) {
    ERR_clear_error();
    SSL_free(ssl_);
    ssl_ = nullptr;
    return false;
  }
  return true;
}

bool TTestConnection::Fill() {
  char buf[4096];
  if (ssl_) {
    if (SSL_pending(ssl_) == 0) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, kWaitMs) <= 0) return false;
    }
    int n = SSL_read(ssl_, buf, sizeof buf);
    if (n <= 0) return false;
    buffer_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, kWaitMs) <= 0) return false;
  ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) return false;
  buffer_.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool TTestConnection::ReadUntil(const std::string& end, std::string& data) {
  std::size_t pos;
  while ((pos = buffer_.find(end)) == std::string::npos)
    if (!Fill()) return false;
  data = buffer_.substr(0, pos);
  buffer_.erase(0, pos + end.size());
  return true;
}

bool TTestConnection::ReadLine(std::string& line) { return ReadUntil("\r\n", line); }

void TTestConnection::Write(const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(text.size() - sent, 1 << 16));
    const long n = ssl_ ? SSL_write(ssl_, text.data() + sent, chunk)
                        : ::send(fd_, text.data() + sent, static_cast<std::size_t>(chunk), MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// ---------------------------------------------------------------- SMTP

TMiniSmtpServer::TMiniSmtpServer(TSmtpServerOptions options) : options_(options), thread_([this] { Run(); }) {}

TMiniSmtpServer::~TMiniSmtpServer() {
  if (thread_.joinable()) thread_.join();
}

const TSmtpSession& TMiniSmtpServer::Session() {
  if (thread_.joinable()) thread_.join();
  return session_;
}

void TMiniSmtpServer::Run() {
  const int fd = listener_.Accept();
  if (fd < 0) return;
  TTestConnection c(fd);
  if (options_.implicitTls && !c.StartTls(options_.tls)) return;
  session_.tls = c.Tls();
  c.Write("220 localhost ESMTP\r\n");
  std::string line, verb, arg;
  while (c.ReadLine(line)) {
    SplitCommand(line, verb, arg);
    session_.commands.push_back(verb == "AUTH" ? "AUTH " + Upper(arg.substr(0, arg.find(' '))) : line);
    if (verb == "EHLO" || verb == "HELO") {
      std::string reply = "250-localhost\r\n";
      if (options_.offerStartTls && options_.tls && !c.Tls()) reply += "250-STARTTLS\r\n";
      c.Write(reply + "250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
    } else if (verb == "STARTTLS") {
      c.Write("220 Ready to start TLS\r\n");
      if (!c.StartTls(options_.tls)) return;
      session_.tls = true;
    } else if (verb == "AUTH" && Upper(arg).rfind("PLAIN", 0) == 0) {
      std::string response = arg.size() > 6 ? arg.substr(6) : "";
      if (response.empty()) {
        c.Write("334 \r\n");
        if (!c.ReadLine(response)) return;
      }
      const std::string plain = DecodeBase64(response);
      const std::size_t first = plain.find('\0');
      const std::size_t second = plain.find('\0', first + 1);
      if (first != std::string::npos && second != std::string::npos) {
        session_.authUser = plain.substr(first + 1, second - first - 1);
        session_.authPassword = plain.substr(second + 1);
      }
      c.Write("235 Authenticated\r\n");
    } else if (verb == "AUTH" && Upper(arg).rfind("LOGIN", 0) == 0) {
      std::string user, password;
      if (arg.size() > 6) user = arg.substr(6);
      else {
        c.Write("334 VXNlcm5hbWU6\r\n");
        if (!c.ReadLine(user)) return;
      }
      c.Write("334 UGFzc3dvcmQ6\r\n");
      if (!c.ReadLine(password)) return;
      session_.authUser = DecodeBase64(user);
      session_.authPassword = DecodeBase64(password);
      c.Write("235 Authenticated\r\n");
    } else if (verb == "MAIL") {
      session_.mailFrom = arg.substr(arg.find(':') + 1);
      c.Write("250 OK\r\n");
    } else if (verb == "RCPT") {
      session_.rcptTo.push_back(arg.substr(arg.find(':') + 1));
      c.Write("250 OK\r\n");
    } else if (verb == "DATA") {
      c.Write("354 End data with <CR><LF>.<CR><LF>\r\n");
      if (!c.ReadUntil("\r\n.\r\n", session_.data)) return;
      c.Write("250 Queued\r\n");
    } else if (verb == "RSET" || verb == "NOOP") {
      c.Write("250 OK\r\n");
    } else if (verb == "QUIT") {
      c.Write("221 Bye\r\n");
      return;
    } else {
      c.Write("502 Command not implemented\r\n");
    }
  }
}

// ---------------------------------------------------------------- FTP

TMiniFtpServer::TMiniFtpServer(TFtpServerOptions options)
    : options_(std::move(options)), thread_([this] { Run(); }) {}

TMiniFtpServer::~TMiniFtpServer() {
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> TMiniFtpServer::Commands() {
  if (thread_.joinable()) thread_.join();
  return commands_;
}

void TMiniFtpServer::Run() {
  for (int i = 0; i < options_.sessions; ++i) {
    const int fd = listener_.Accept();
    if (fd < 0) return;
    Session(fd);
  }
}

void TMiniFtpServer::Session(int fd) {
  TTestConnection c(fd);
  c.Write("220 Mini FTP ready\r\n");
  std::unique_ptr<TLoopbackListener> data;
  bool protP = false;
  bool logged = false;
  std::string cwd, user;
  const auto fullPath = [&](const std::string& arg) {
    std::string p = arg.rfind('/', 0) == 0 ? arg.substr(1) : (cwd.empty() ? arg : cwd + "/" + arg);
    return p;
  };
  std::string line, verb, arg;
  while (c.ReadLine(line)) {
    SplitCommand(line, verb, arg);
    commands_.push_back(verb == "PASS" ? "PASS ***" : line);
    if (verb == "AUTH") {
      if (!options_.tls) {
        c.Write("500 AUTH not understood\r\n");
        continue;
      }
      c.Write("234 AUTH TLS OK\r\n");
      if (!c.StartTls(options_.tls)) return;
    } else if (verb == "USER") {
      user = arg;
      c.Write("331 Password required\r\n");
    } else if (verb == "PASS") {
      logged = user == options_.user && arg == options_.password;
      c.Write(logged ? "230 Logged in\r\n" : "530 Login incorrect\r\n");
    } else if (!logged && verb != "QUIT") {
      c.Write("530 Please login\r\n");
    } else if (verb == "PBSZ") {
      c.Write("200 PBSZ=0\r\n");
    } else if (verb == "PROT") {
      protP = Upper(arg) == "P";
      c.Write("200 Protection set\r\n");
    } else if (verb == "PWD") {
      c.Write("257 \"/\" is the current directory\r\n");
    } else if (verb == "CWD") {
      cwd = arg == "/" ? "" : fullPath(arg);
      c.Write("250 OK\r\n");
    } else if (verb == "TYPE") {
      c.Write("200 Type set\r\n");
    } else if (verb == "EPSV") {
      data = std::make_unique<TLoopbackListener>(1);
      c.Write("229 Entering Extended Passive Mode (|||" + std::to_string(data->Port()) + "|)\r\n");
    } else if (verb == "PASV") {
      data = std::make_unique<TLoopbackListener>(1);
      const int port = data->Port();
      c.Write("227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," + std::to_string(port % 256) +
              ")\r\n");
    } else if (verb == "SIZE") {
      auto it = options_.files.find(fullPath(arg));
      c.Write(it == options_.files.end() ? "550 No such file\r\n" : "213 " + std::to_string(it->second.size()) + "\r\n");
    } else if (verb == "REST") {
      c.Write("350 Restarting at " + arg + "\r\n");
    } else if (verb == "RETR") {
      auto it = options_.files.find(fullPath(arg));
      if (it == options_.files.end() || !data) {
        c.Write("550 No such file\r\n");
        continue;
      }
      c.Write("150 Opening BINARY mode data connection\r\n");
      const int dataFd = data->Accept();
      if (dataFd < 0) return;
      {
        TTestConnection d(dataFd);
        if (protP && !d.StartTls(options_.tls)) return;
        d.Write(it->second);
      }
      data.reset();
      c.Write("226 Transfer complete\r\n");
    } else if (verb == "QUIT") {
      c.Write("221 Bye\r\n");
      return;
    } else {
      c.Write("502 Command not implemented\r\n");
    }
  }
}

}  // namespace net::testing
