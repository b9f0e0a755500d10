#include "platform/db/detail/TcpProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace db::detail {

namespace {

class Socket {
public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

private:
  int fd_;
};

// One address: non-blocking connect, then wait for the answer.
std::string TryAddress(const addrinfo& address, int timeoutMs) {
  Socket s(::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol));
  if (s.fd() < 0) return std::strerror(errno);
  ::fcntl(s.fd(), F_SETFL, ::fcntl(s.fd(), F_GETFL) | O_NONBLOCK);
  if (::connect(s.fd(), address.ai_addr, address.ai_addrlen) == 0) return {};
  if (errno != EINPROGRESS) return std::strerror(errno);
  pollfd p{s.fd(), POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) return "Tempo de conexão esgotado (" + std::to_string(timeoutMs) + " ms)";
  if (ready < 0) return std::strerror(errno);
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

}  // namespace

std::string ProbeTcp(const std::string& host, int port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) return std::string("Servidor não encontrado: ") + ::gai_strerror(rc);
  std::string reason = "Servidor não encontrado";
  for (addrinfo* a = found; a; a = a->ai_next) {
    reason = TryAddress(*a, timeoutMs);
    if (reason.empty()) break;
  }
  ::freeaddrinfo(found);
  return reason;
}

}  // namespace db::detail
