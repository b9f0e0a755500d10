#pragma once
// One session with SQLite or PostgreSQL. A connection is used by one thread
// at a time; worker threads open connections of their own.
//
// SQLite is opened with foreign keys on, a busy time-out (several stations
// and threads write the same file) and the WAL journal; its transactions take
// the write lock at the start (BEGIN IMMEDIATE), so two writers wait for each
// other instead of failing half-way.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/ConnectionParams.h"
#include "platform/db/CustomConnection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Params.h"
#include "platform/rtl/Variant.h"

namespace db {

namespace detail {
class Session;
}

class TConnection : public TCustomConnection {
public:
  TConnection();
  explicit TConnection(ConnectionParams params);
  ~TConnection() override;
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  const ConnectionParams& Params() const { return params_; }
  void SetParams(ConnectionParams params);  // only while closed

  // Raises EDatabaseError whose message is the engine's reason (callers show
  // "Não foi possível conectar na base de dados: " + what()).
  void Open();
  void Close();  // an open transaction is rolled back
  bool Connected() const;

  TEngine Engine() const { return params_.Engine; }
  const Dialect& SQLDialect() const { return dialect_; }

  // One transaction at a time; StartTransaction inside one raises. Use
  // TTransaction for work that must roll back on any failure.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // A statement with named parameters (:NAME); the rows it changed.
  std::int64_t ExecSQL(const std::string& sql, const TParamValues& params = {});
  std::int64_t ExecSQL(const std::string& sql, const TParams& params);
  // The first column of the first row, null when there is no row
  // (also for UPDATE/INSERT ... RETURNING).
  rtl::Variant ExecScalar(const std::string& sql, const TParamValues& params = {});
  rtl::Variant ExecScalar(const std::string& sql, const TParams& params);

  TConnection& StatementConnection() override;

  // The engine session under this connection; raises when closed. A
  // session the server dropped (the server stopped or restarted) is opened
  // anew here, so that the terminal goes on once the server is back, unless
  // the dropped one carried what a new one would not have: a transaction
  // that has not ended (its statements must not go on outside it) or a
  // session lock.
  detail::Session& Session();

  // Held by TSessionLock while it holds a lock on the server's session.
  void SessionLockTaken() { ++sessionLocks_; }
  void SessionLockReleased() { --sessionLocks_; }

private:
  ConnectionParams params_;
  Dialect dialect_;
  std::unique_ptr<detail::Session> session_;
  // Sessions the server dropped and a new one replaced, kept until the
  // connection closes: a caller may still hold one it took before.
  std::vector<std::unique_ptr<detail::Session>> dropped_;
  bool transactionOpen_ = false;  // between StartTransaction and its Commit or Rollback
  int sessionLocks_ = 0;
};

}  // namespace db
