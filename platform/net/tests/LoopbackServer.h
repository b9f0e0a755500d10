#pragma once
// Small servers on 127.0.0.1 for the network tests: a TCP listener, a
// connection that can switch to TLS, and SMTP and FTP servers that speak just
// enough of their protocols for libcurl and record what they were told. Every
// wait is bounded, so a failing client can never hang a test.

#include <map>
#include <memory>
#include <openssl/ssl.h>
#include <string>
#include <thread>
#include <vector>

namespace net::testing {

class TSslContext {
public:
  TSslContext(const std::string& certFile, const std::string& keyFile);
  ~TSslContext();
  SSL_CTX* get() const { return ctx_; }

private:
  SSL_CTX* ctx_;
};

class TLoopbackListener {
public:
  explicit TLoopbackListener(int backlog = 16);
  ~TLoopbackListener();
  int Port() const { return port_; }
  // The accepted socket, or -1 when nobody connected within the time.
  int Accept(int timeoutMs = 5000);
  void Close();

private:
  int fd_ = -1;
  int port_ = 0;
};

class TTestConnection {
public:
  explicit TTestConnection(int fd) : fd_(fd) {}
  ~TTestConnection();
  bool StartTls(SSL_CTX* ctx);  // server side of the handshake
  bool Tls() const { return ssl_ != nullptr; }
  bool ReadLine(std::string& line);  // without CR LF; false on close or time-out
  bool ReadUntil(const std::string& end, std::string& data);
  void Write(const std::string& text);

private:
  bool Fill();
  int fd_;
  SSL* ssl_ = nullptr;
  std::string buffer_;
};

struct TSmtpSession {
  bool tls = false;
  std::vector<std::string> commands;  // AUTH lines masked
  std::string authUser;
  std::string authPassword;
  std::string mailFrom;
  std::vector<std::string> rcptTo;
  std::string data;
};

struct TSmtpServerOptions {
  SSL_CTX* tls = nullptr;    // certificate for STARTTLS or implicit TLS
  bool implicitTls = false;  // TLS from the first byte
  bool offerStartTls = true;
};

class TMiniSmtpServer {
public:
  explicit TMiniSmtpServer(TSmtpServerOptions options);
  ~TMiniSmtpServer();
  int Port() const { return listener_.Port(); }
  // Waits for the session to end and gives what it recorded.
  const TSmtpSession& Session();

private:
  void Run();
  TSmtpServerOptions options_;
  TLoopbackListener listener_;
  TSmtpSession session_;
  std::thread thread_;
};

struct TFtpServerOptions {
  std::string user = "trumo";
  std::string password = "segredo";
  SSL_CTX* tls = nullptr;  // AUTH TLS offered when set
  std::map<std::string, std::string> files;  // path after the login folder → content
  int sessions = 1;
};

class TMiniFtpServer {
public:
  explicit TMiniFtpServer(TFtpServerOptions options);
  ~TMiniFtpServer();
  int Port() const { return listener_.Port(); }
  std::vector<std::string> Commands();  // of all sessions, PASS masked; waits for the end

private:
  void Run();
  void Session(int fd);
  TFtpServerOptions options_;
  TLoopbackListener listener_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

}  // namespace net::testing
