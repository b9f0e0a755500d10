#pragma once
// The REST data server path of a company profile. Open checks that the
// server accepts a TCP connection (an empty server has nothing to reach);
// the statements of the datasets bound to it run on the profile's own
// database connection, so they take part in that connection's transactions.
//
//   db::TRESTDataBase rest;           // configured at start-up step 30
//   rest.Bind(conexao);               // the direct connection, opened later
//   rest.Open(server, port, user, password);
//   db::TQuery sqltemp(rest, "sqltemp");

#include <string>

#include "platform/db/CustomConnection.h"

namespace db {

class TRESTDataBase : public TCustomConnection {
public:
  TRESTDataBase() = default;
  explicit TRESTDataBase(TConnection& connection) : connection_(&connection) {}

  // The database connection the statements run on; it may be opened later.
  void Bind(TConnection& connection) { connection_ = &connection; }
  TConnection* BoundConnection() const { return connection_; }

  // Raises EDatabaseError with the reason when the server cannot be reached
  // within the time-out (the start-up shows "Não foi possivel conectar ao
  // Servidor" + what()), or when the port is not 1 to 65535.
  void Open(const std::string& server, int port, const std::string& user,
            const std::string& password);
  void Close() { connected_ = false; }
  bool Connected() const { return connected_; }

  const std::string& Server() const { return server_; }
  int Port() const { return port_; }
  const std::string& User() const { return user_; }

  int ConnectTimeoutMs() const { return connectTimeoutMs_; }
  void SetConnectTimeoutMs(int milliseconds) { connectTimeoutMs_ = milliseconds; }

  // Raises while closed, unbound, or when the bound connection is closed.
  TConnection& StatementConnection() override;

private:
  TConnection* connection_ = nullptr;
  std::string server_, user_, password_;
  int port_ = 0;
  int connectTimeoutMs_ = 5000;
  bool connected_ = false;
};

}  // namespace db
