/*
 * Tries a TCP connection to the addresses a host resolves to, in the resolver's order, until one
 * accepts, and closes it without sending data. TestTcpConnection sets one deadline for all
 * attempts and ConnectOne makes each of them, reporting an errno. Failures come back as text in
 * the result. The name lookup runs before the deadline starts, so its time is not counted.
 */
#include "platform/net/TcpConnectionTest.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {
namespace {

using TClock = std::chrono::steady_clock;

struct TAddrInfo {
  addrinfo* lista = nullptr;
  ~TAddrInfo() {
    if (lista) ::freeaddrinfo(lista);
  }
};

struct TSocket {
  int fd = -1;
  ~TSocket() {
    if (fd >= 0) ::close(fd);
  }
};

// 0 on success, else the errno of the failure (ETIMEDOUT when time ran out).
int ConnectOne(const addrinfo& a, TClock::time_point limite, bool comLimite) {
  TSocket s;
  s.fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (s.fd < 0) return errno;
  if (::connect(s.fd, a.ai_addr, a.ai_addrlen) == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  for (;;) {
    int espera = -1;
    if (comLimite) {
      // Worked out anew on each pass, so a wait interrupted by a signal does not start over with
      // the full time.
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - TClock::now()).count();
      if (resta <= 0) return ETIMEDOUT;
      espera = static_cast<int>(resta);
    }
    pollfd p{s.fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, espera);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) return ETIMEDOUT;
    int erro = 0;
    socklen_t len = sizeof erro;
    // Writable only means the attempt has ended; SO_ERROR tells how, with 0 for connected.
    if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &erro, &len) != 0) return errno;
    return erro;
  }
}

}  // namespace

TTcpTestResult TestTcpConnection(const std::string& host, int port, int timeoutMs) {
  if (host.empty()) return {false, "Servidor não informado"};
  if (port <= 0 || port > 65535) return {false, "Porta inválida: " + std::to_string(port)};
  const std::string destino = host + ":" + std::to_string(port);

  addrinfo dica{};
  dica.ai_family = AF_UNSPEC;
  dica.ai_socktype = SOCK_STREAM;
  TAddrInfo enderecos;
  const int gai = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &dica, &enderecos.lista);
  if (gai != 0) return {false, "Não foi possível localizar o servidor " + host + ": " + ::gai_strerror(gai)};

  const bool comLimite = timeoutMs > 0;
  const auto limite = TClock::now() + std::chrono::milliseconds(comLimite ? timeoutMs : 0);
  int ultimoErro = ECONNREFUSED;
  for (const addrinfo* a = enderecos.lista; a; a = a->ai_next) {
    ultimoErro = ConnectOne(*a, limite, comLimite);
    if (ultimoErro == 0) return {true, ""};
    // The system may report ETIMEDOUT for one address while time remains, so the next is still
    // tried unless the deadline has passed.
    if (ultimoErro == ETIMEDOUT && comLimite && TClock::now() >= limite) break;
  }
  if (ultimoErro == ETIMEDOUT) return {false, "Tempo esgotado ao conectar em " + destino};
  return {false, "Não foi possível conectar em " + destino + ": " + std::strerror(ultimoErro)};
}

}  // namespace net
