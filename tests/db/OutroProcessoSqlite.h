#pragma once
// An SQLite database seen from outside the test process: the POSIX locks the
// process holds on its files, and another process (the point-of-sale front
// end, a backup, the sqlite3 shell) that opens it, reads and checkpoints.
// SQLite counts on those locks to know it is not alone: a process that lost
// them lets the next one checkpoint and delete the WAL it is still writing.

#include <string>
#include <sys/types.h>
#include <vector>

namespace db::fixture {

// The database file and the -wal and -shm beside it.
std::vector<std::string> ArquivosSqlite(const std::string& banco);

// The POSIX (fcntl) locks process `pid` holds on the files (through its
// descriptors of them); files that do not exist count none.
int BloqueiosPosix(const std::vector<std::string>& arquivos, pid_t pid);
int BloqueiosPosix(const std::vector<std::string>& arquivos);  // of this process

// Runs `sql` in another process on the database, then a checkpoint, then
// closes it; the first column of its first row as text. Raises
// std::runtime_error with the other process's reason when it fails.
std::string ConsultaDeOutroProcesso(const std::string& banco, const std::string& sql);

// The file's inode, 0 when it does not exist.
ino_t Inode(const std::string& arquivo);

}  // namespace db::fixture
