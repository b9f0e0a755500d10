// The other process of OutroProcessoSqlite.h: opens the database as any
// SQLite program does, runs the statement given, prints the first column of
// its first row, checkpoints and closes.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: %s <base> <sql>\n", argv[0]);
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", db ? sqlite3_errmsg(db) : "sem memória");
    sqlite3_close(db);
    return 1;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* comando = nullptr;
  int rc = sqlite3_prepare_v2(db, argv[2], -1, &comando, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(comando);
    if (rc == SQLITE_ROW) {
      const unsigned char* valor = sqlite3_column_text(comando, 0);
      std::printf("%s\n", valor ? reinterpret_cast<const char*>(valor) : "");
      rc = SQLITE_DONE;
    }
  }
  sqlite3_finalize(comando);
  if (rc == SQLITE_DONE) {
    rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Another connection checkpointing at that moment does the same work.
    if (rc == SQLITE_BUSY) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK && rc != SQLITE_DONE) std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
  const bool ok = rc == SQLITE_OK || rc == SQLITE_DONE;
  sqlite3_close(db);
  return ok ? 0 : 1;
}
