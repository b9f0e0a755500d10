/*
 * Takes and releases a lock in two layers: a registry of the names held by this process, then the
 * engine's own lock. The constructor enters the name first, and a refused or failed attempt on the
 * engine takes it out again. The destructor lets go of the engine's lock before it erases the
 * name. The registry is shared by all threads, so its mutex is held only while the set is touched,
 * not during the engine calls.
 */
#include "platform/db/SessionLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

namespace db {

namespace {

// The locks this process holds, by database, space and key.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::set<std::string>& Registry() {
  static std::set<std::string> held;
  return held;
}

bool InMemory(const std::string& file) { return file.empty() || file[0] == ':' || file.rfind("file:", 0) == 0; }

}  // namespace

TSessionLock::TSessionLock(TConnection& connection, std::int32_t space, std::int32_t key)
    : connection_(connection), space_(space), key_(key) {
  const ConnectionParams& p = connection.Params();
  name_ = p.Host + ":" + std::to_string(p.Port) + "/" + p.Database + "#" + std::to_string(space) + "." +
          std::to_string(key);
  {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    // Returning here leaves held_ false. PostgreSQL grants a session a lock it already holds, so
    // only this check refuses a second holder on the same connection.
    if (!Registry().insert(name_).second) return;
  }
  const auto release = [this] {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Registry().erase(name_);
  };
  try {
    held_ = connection.Engine() == TEngine::PostgreSQL ? TakeOnServer() : TakeOnFile();
  } catch (...) {
    release();
    throw;
  }
  if (!held_) release();
  else if (connection.Engine() == TEngine::PostgreSQL) connection.SessionLockTaken();
}

TSessionLock::~TSessionLock() {
  // A refused lock must not erase the name, which may belong to the current holder.
  if (!held_) return;
  if (connection_.Engine() == TEngine::SQLite) {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with its open file description
  } else {
    try {
      connection_.ExecScalar("SELECT pg_advisory_unlock(" + std::to_string(space_) + ", " + std::to_string(key_) +
                             ")");
    } catch (...) {
      // A lost connection has let go of it already.
    }
    connection_.SessionLockReleased();
  }
  std::lock_guard<std::mutex> guard(RegistryMutex());
  Registry().erase(name_);
}

bool TSessionLock::TakeOnServer() {
  return connection_
      .ExecScalar("SELECT pg_try_advisory_lock(" + std::to_string(space_) + ", " + std::to_string(key_) + ")")
      .AsBoolean();
}

bool TSessionLock::TakeOnFile() {
  const std::string& database = connection_.Params().Database;
  // The registry entry alone keeps others out here, and fd_ stays -1.
  if (InMemory(database)) return true;  // no other process sees this database
  const std::string file = database + ".travas";
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw EDatabaseError("Não foi possível abrir o arquivo de travas " + file + ": " + std::strerror(errno));
  // An open-file-description lock requires l_pid to be zero, which the braces ensure.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // Space fills the high 32 bits and key the low ones: space 1, key 5 locks byte 4294967301.
  lock.l_start = (static_cast<off_t>(static_cast<std::uint32_t>(space_)) << 32) | static_cast<std::uint32_t>(key_);
  lock.l_len = 1;
  if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) return true;
  // Saved first, because close may overwrite errno.
  const int error = errno;
  ::close(fd_);
  fd_ = -1;
  // These two codes mean another holder has the byte, an ordinary refusal rather than an error.
  if (error != EAGAIN && error != EACCES)
    throw EDatabaseError("Não foi possível travar o arquivo " + file + ": " + std::strerror(error));
  return false;
}

}  // namespace db
