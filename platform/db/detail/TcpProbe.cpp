/*
 * Checks over POSIX sockets whether a TCP server accepts connections and whether a PostgreSQL
 * server still replies. Both checks go through Connect, which starts a non-blocking connect and
 * leaves the waiting to AwaitReady, so poll bounds the wait for a silent machine. Failure reasons
 * travel as text, with the empty string meaning success; the PostgreSQL check reduces them to a
 * bool.
 */
#include "platform/db/detail/TcpProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace db::detail {

namespace {

// Owns the descriptor and closes it when it goes out of scope. Copies are deleted because two
// owners would close the same number twice. A negative descriptor, from a failed ::socket, is held
// but not closed.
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

// Waits until the socket is ready for `events`. Empty when it is; otherwise
// the reason.
std::string AwaitReady(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready > 0) return {};
  return ready == 0 ? "Tempo de conexão esgotado (" + std::to_string(timeoutMs) + " ms)" : std::strerror(errno);
}

// A non-blocking connect to one address, waited for within the time-out.
// Empty when connected; otherwise the reason.
std::string Connect(const Socket& s, const sockaddr* address, socklen_t length, int timeoutMs) {
  // A failed ::socket shows up here, with errno still holding its cause.
  if (s.fd() < 0) return std::strerror(errno);
  ::fcntl(s.fd(), F_SETFL, ::fcntl(s.fd(), F_GETFL) | O_NONBLOCK);
  if (::connect(s.fd(), address, length) == 0) return {};
  if (errno != EINPROGRESS) return std::strerror(errno);
  if (std::string reason = AwaitReady(s.fd(), POLLOUT, timeoutMs); !reason.empty()) return reason;
  // POLLOUT also fires when the connect failed, so SO_ERROR tells a refusal from a success.
  int error = 0;
  socklen_t size = sizeof error;
  ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size);
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

// One address: non-blocking connect, then wait for the answer.
std::string TryAddress(const addrinfo& address, int timeoutMs) {
  Socket s(::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol));
  return Connect(s, address.ai_addr, address.ai_addrlen, timeoutMs);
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
    // Each address gets the full timeoutMs; when all fail, the last one's reason is returned.
    reason = TryAddress(*a, timeoutMs);
    if (reason.empty()) break;
  }
  ::freeaddrinfo(found);
  return reason;
}

TPeerAddress PeerOf(int connectedSocket) {
  TPeerAddress peer;
  peer.length = sizeof peer.address;
  if (::getpeername(connectedSocket, reinterpret_cast<sockaddr*>(&peer.address), &peer.length) != 0) peer.length = 0;
  return peer;
}

bool PostgresAnswers(int connectedSocket, int timeoutMs) { return PostgresAnswersAt(PeerOf(connectedSocket), timeoutMs); }

bool PostgresAnswersAt(const TPeerAddress& peer, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  if (peer.length == 0) return false;
  Socket s(::socket(peer.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!Connect(s, reinterpret_cast<const sockaddr*>(&peer.address), peer.length, timeoutMs).empty()) return false;
  // The protocol's SSLRequest: the length 8 and the code 80877103.
  const unsigned char request[8] = {0, 0, 0, 8, 0x04, 0xd2, 0x16, 0x2f};
  if (::send(s.fd(), request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request)) return false;
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // Connecting and waiting share one budget: with 500 ms and 120 spent, 380 remain. The floor of 0
  // matters because a negative time-out makes poll wait without end.
  if (!AwaitReady(s.fd(), POLLIN, std::max<int>(timeoutMs - static_cast<int>(spent), 0)).empty()) return false;
  char answer = 0;
  // A closed connection gives 0 and an error -1, so both count as no answer; the byte's value is
  // not looked at.
  return ::recv(s.fd(), &answer, 1, 0) == 1;
}

}  // namespace db::detail
