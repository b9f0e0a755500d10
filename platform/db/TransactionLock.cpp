/*
 * Makes transactions that use the same key take turns, waiting on PostgreSQL's transaction-level
 * advisory lock; on SQLite it only checks for an open transaction.
 */
#include "platform/db/TransactionLock.h"

#include <string>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

namespace db {

void TransactionLock(TConnection& connection, std::int64_t key) {
  if (!connection.InTransaction()) throw EDatabaseError("Não há transação aberta para a trava");
  if (connection.Engine() == TEngine::PostgreSQL)
    connection.ExecSQL("SELECT pg_advisory_xact_lock(" + std::to_string(key) + ")");
}

}  // namespace db
