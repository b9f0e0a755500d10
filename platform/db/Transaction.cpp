#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/detail/Session.h"

namespace db {

TTransaction::TTransaction(TConnection& connection) : connection_(connection) {
  detail::Session& s = connection.Session();
  std::lock_guard lock(s.mutex);
  if (s.InTransaction()) {
    nested_ = true;
    savepoint_ = ++s.savepoints;
    s.Exec("SAVEPOINT trumo_sp" + std::to_string(savepoint_));
  } else {
    connection.StartTransaction();
  }
}

TTransaction::~TTransaction() {
  if (!active_) return;
  try {
    Rollback();
  } catch (...) {
    // The connection is gone or already rolled back; nothing is left to undo.
  }
}

void TTransaction::Commit() {
  if (!active_) return;
  try {
    if (nested_) connection_.Session().Exec("RELEASE SAVEPOINT trumo_sp" + std::to_string(savepoint_));
    else connection_.Commit();
  } catch (...) {
    // A commit that failed (SQLite busy, a deferred constraint) must not
    // leave the transaction open behind the caller's back.
    Rollback();
    throw;
  }
  active_ = false;
}

void TTransaction::Rollback() {
  if (!active_) return;
  active_ = false;
  if (!connection_.Connected()) {
    // The server dropped the connection and the transaction with it; the
    // connection is told it is over, so that it may open a new session.
    if (!nested_) {
      try {
        connection_.Rollback();
      } catch (const std::exception&) {
      }
    }
    return;
  }
  detail::Session& s = connection_.Session();
  if (!s.InTransaction()) return;
  if (nested_) {
    s.Exec("ROLLBACK TO SAVEPOINT trumo_sp" + std::to_string(savepoint_));
    s.Exec("RELEASE SAVEPOINT trumo_sp" + std::to_string(savepoint_));
  } else {
    connection_.Rollback();
  }
}

}  // namespace db
