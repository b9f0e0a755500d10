#pragma once
// The files of the SQLite databases this process has open: each database and
// its -wal, -shm and -journal. The program never opens, copies or writes over
// one of them but through SQLite: a close() on any descriptor of such a file
// drops every lock SQLite holds on it, and another process would then take
// the database for its own.

#include <string>
#include <string_view>

namespace db {

// True for a file of an SQLite database open in this process, the path
// compared by the file itself (a link, another spelling) when it exists.
bool IsOpenDatabaseFile(const std::string& path);

// True for a folder that holds, itself or below, a database open in this
// process: renamed or deleted, it takes the database away from under SQLite.
bool HoldsOpenDatabase(const std::string& folder);

// True for the lock file of a database open in this process ("<database>.travas",
// SessionLock.h).
bool IsOpenDatabaseLock(const std::string& path);

// True for a file name (any letter case) of the kind a data folder keeps and
// nothing but the program may replace: a database, its WAL, shared memory,
// journal or lock, or a settings file.
bool IsDataFileName(std::string_view fileName);

namespace detail {
void RegisterOpenDatabase(const std::string& database);
void UnregisterOpenDatabase(const std::string& database);
}  // namespace detail

}  // namespace db
