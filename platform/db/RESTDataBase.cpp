/*
 * Checks that the data server can be reached and passes the datasets' statements on to the bound
 * database connection.
 */
#include "platform/db/RESTDataBase.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/detail/TcpProbe.h"
#include "platform/rtl/Strings.h"

namespace db {

void TRESTDataBase::Open(const std::string& server, int port, const std::string& user,
                         const std::string& password) {
  // Cleared first, so an Open that raises leaves the object closed, still with the server and user
  // of the last successful one.
  connected_ = false;
  std::string host = rtl::Trim(server);
  // With no server name neither the port nor the network is checked, and the object still counts
  // as connected.
  if (!host.empty()) {
    if (port < 1 || port > 65535)
      throw EDatabaseError("Porta inválida do servidor " + host + ": " + std::to_string(port));
    std::string reason = detail::ProbeTcp(host, port, connectTimeoutMs_);
    if (!reason.empty()) throw EDatabaseError(reason + " (" + host + ":" + std::to_string(port) + ")");
  }
  server_ = host;
  port_ = port;
  user_ = user;
  password_ = password;
  connected_ = true;
}

TConnection& TRESTDataBase::StatementConnection() {
  if (!connected_) throw EDatabaseError("Servidor de dados não conectado");
  if (!connection_) throw EDatabaseError("Servidor de dados sem base de dados associada");
  return connection_->StatementConnection();
}

}  // namespace db
