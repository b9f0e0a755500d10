// The REST data server path: reachability test and the bound connection.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/RESTDataBase.h"

namespace {

// A loopback port with a listening socket (accepting) or none (refusing).
class LoopbackPort {
public:
  // The port in the address stays 0, so the system picks a free one and getsockname tells which. A
  // listening socket is enough for a client to connect, because the kernel completes the handshake
  // without an accept.
  explicit LoopbackPort(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (listening) {
      ::listen(fd_, 4);
    } else {
      ::close(fd_);
      // Marks the socket as closed already, so the destructor does not close a number that may by
      // then belong to another file.
      fd_ = -1;
    }
  }
  ~LoopbackPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Port() const { return port_; }

private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(RESTDataBase, AnEmptyServerHasNothingToReach) {
  db::TRESTDataBase rest;
  rest.Open("", 8082, "user", "secret");
  // Being connected and having a connection for statements are separate: the first holds here
  // while the second still throws.
  EXPECT_TRUE(rest.Connected());
  EXPECT_THROW(rest.StatementConnection(), db::EDatabaseError) << "no database bound yet";
}

TEST(RESTDataBase, AnUnreachableServerIsRefusedWithTheReason) {
  LoopbackPort closed(false);
  db::TRESTDataBase rest;
  try {
    rest.Open("127.0.0.1", closed.Port(), "user", "secret");
    FAIL();
  } catch (const db::EDatabaseError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("refused"), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(closed.Port())), std::string::npos) << message;
    EXPECT_EQ(message.find("secret"), std::string::npos) << "the password never shows";
  }
  EXPECT_FALSE(rest.Connected());
  // Ports 0 and 70000 lie outside the usable range of 1 to 65535.
  EXPECT_THROW(rest.Open("127.0.0.1", 0, "", ""), db::EDatabaseError);
  EXPECT_THROW(rest.Open("127.0.0.1", 70000, "", ""), db::EDatabaseError);
}

TEST(RESTDataBase, AReachableServerOpensAndStatementsRunOnTheBoundConnection) {
  LoopbackPort listening(true);
  db::TConnection conn;
  db::ConnectionParams params;
  params.Database = ":memory:";
  conn.SetParams(params);
  db::TRESTDataBase rest(conn);
  // The blanks around the address are trimmed, as Server() shows below.
  rest.Open(" 127.0.0.1 ", listening.Port(), "user", "secret");
  EXPECT_TRUE(rest.Connected());
  EXPECT_EQ(rest.Server(), "127.0.0.1");
  db::TQuery q(rest, "sqltemp");
  q.SetSQL("SELECT 1 AS UM");
  // The bound connection is checked at each Open and not when the query is created, so the same q
  // works once conn is open.
  EXPECT_THROW(q.Open(), db::EDatabaseError) << "the bound connection is not open yet";
  conn.Open();  // the database connection comes up after the REST one
  q.Open();
  EXPECT_EQ(q.FieldByName("UM").AsInteger(), 1);
}

}  // namespace
