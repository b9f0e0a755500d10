#pragma once

#include <sys/socket.h>

#include <string>

namespace db::detail {

// Connects to host:port within the time-out and disconnects. Empty when the
// server accepted; otherwise the reason ("Connection refused", a time-out).
std::string ProbeTcp(const std::string& host, int port, int timeoutMs);

// Whether the PostgreSQL server at the other end of the connected socket
// still answers: a new connection to the same address asks the protocol's
// first question (whether the server speaks TLS), which a live server answers
// with one byte before any login, and is closed on the answer. False when
// nothing answers within the time-out: a server machine that froze, or a
// network that no longer reaches it, while the socket itself looks open.
bool PostgresAnswers(int connectedSocket, int timeoutMs);

// The address at the other end of a connected socket; `length` 0 when there
// is none.
struct TPeerAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
};
TPeerAddress PeerOf(int connectedSocket);

// PostgresAnswers for the server at that address; false without one.
bool PostgresAnswersAt(const TPeerAddress& peer, int timeoutMs);

}  // namespace db::detail
