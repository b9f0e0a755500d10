/*
 * Checks TestTcpConnection against listeners on the loopback address: one that answers, one
 * already closed and one whose queue is full, and also with bad arguments. The result carries Ok
 * and a Reason, and the tests compare the exact Reason text, which is empty on success.
 */
#include "platform/net/TcpConnectionTest.h"

#include "platform/net/tests/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {
namespace {

using testing::TLoopbackListener;

TEST(TcpConnectionTest, ListeningServerAnswers) {
  TLoopbackListener servidor;
  for (const char* host : {"127.0.0.1", "localhost"}) {
    const TTcpTestResult r = TestTcpConnection(host, servidor.Port(), 2000);
    EXPECT_TRUE(r.Ok) << host << ": " << r.Reason;
    EXPECT_EQ(r.Reason, "");
  }
  // A time-out of 0 must still allow a connection.
  EXPECT_TRUE(TestTcpConnection("127.0.0.1", servidor.Port(), 0).Ok);
}

TEST(TcpConnectionTest, ClosedPortGivesTheReason) {
  int porta;
  {
    // The port number outlives the listener, so nothing should be listening there when the test
    // connects.
    TLoopbackListener fechado;
    porta = fechado.Port();
  }
  const TTcpTestResult r = TestTcpConnection("127.0.0.1", porta, 2000);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Reason, "Não foi possível conectar em 127.0.0.1:" + std::to_string(porta) + ": Connection refused");
}

TEST(TcpConnectionTest, BadInput) {
  EXPECT_EQ(TestTcpConnection("", 4040, 1000).Reason, "Servidor não informado");
  // 0 and 65536 are the values just outside the valid range 1 to 65535.
  EXPECT_EQ(TestTcpConnection("127.0.0.1", 0, 1000).Reason, "Porta inválida: 0");
  EXPECT_EQ(TestTcpConnection("127.0.0.1", 65536, 1000).Reason, "Porta inválida: 65536");
}

// A listener whose queue is full drops new connection requests, so the attempt
// runs into the time-out (all on the loopback address).
TEST(TcpConnectionTest, ServerThatDoesNotAcceptTimesOut) {
  TLoopbackListener cheio(0);
  std::vector<int> ocupando;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, so connect returns at once even when the queue has no room; its result does
    // not matter.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(cheio.Port()));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ocupando.push_back(fd);
  }
  const TTcpTestResult r = TestTcpConnection("127.0.0.1", cheio.Port(), 300);
  // Closed only after the attempt, since the pending connections are what keeps the queue full.
  for (int fd : ocupando) ::close(fd);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Reason, "Tempo esgotado ao conectar em 127.0.0.1:" + std::to_string(cheio.Port()));
}

}  // namespace
}  // namespace net
