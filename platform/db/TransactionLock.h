#pragma once
// A lock named by a number, held until the transaction open on the connection
// ends: two transactions that take the same key (on any connection to the
// database) run that part one after the other. An SQLite transaction already
// holds the database's write lock from its start, which serves every key.

#include <cstdint>

namespace db {

class TConnection;

// Raises EDatabaseError when no transaction is open on the connection.
void TransactionLock(TConnection& connection, std::int64_t key);

}  // namespace db
