#pragma once
// A lock named by a number that a connection holds across its transactions
// until it lets go, for work that must not run twice at once on any station
// (sending one note to the tax authority). A process that dies lets go at
// once, so a station killed midway leaves nothing locked. PostgreSQL holds it
// as a session advisory lock; SQLite as a lock on one byte of the file
// "<database>.travas" beside the database (an open-file-description lock: no
// other descriptor of the process can drop it). Another holder in the same
// process is refused as well.

#include <cstdint>
#include <string>

namespace db {

class TConnection;

class TSessionLock {
public:
  // Tries once, without waiting; Held() says whether the lock was taken.
  // `space` keeps the keys of one kind of work apart from another's.
  TSessionLock(TConnection& connection, std::int32_t space, std::int32_t key);
  ~TSessionLock();
  TSessionLock(const TSessionLock&) = delete;
  TSessionLock& operator=(const TSessionLock&) = delete;

  bool Held() const { return held_; }

private:
  bool TakeOnServer();
  bool TakeOnFile();

  TConnection& connection_;
  std::int32_t space_, key_;
  std::string name_;  // this process's registry entry
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace db
