/*
 * Keeps a register of the SQLite databases open in this process and tells whether a path, a folder
 * or a lock file belongs to one of them. The functions in detail add and remove entries, and the
 * queries walk the register under the same mutex. Paths are normalised when they are compared, not
 * when they are registered.
 */
#include "platform/db/OpenFiles.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

namespace db {

namespace {

std::mutex& OpenFilesGuard() {
  static std::mutex guard;
  return guard;
}

// A multiset, because the same path can be registered more than once: each unregistering takes
// away one entry, and the database counts as open until the last is gone.
std::multiset<std::string>& OpenDatabases() {
  static std::multiset<std::string> open;
  return open;
}

constexpr const char* kDatabaseSuffixes[] = {"", "-wal", "-shm", "-journal"};

// The path need not exist, as its missing tail is kept as written; on an error the text is
// compared as given.
std::string NormalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path normal = std::filesystem::weakly_canonical(path, error);
  return error ? path : normal.string();
}

}  // namespace

bool IsOpenDatabaseFile(const std::string& path) {
  struct stat chosen {};
  // stat learns the file's device and inode without opening it, so there is no descriptor whose
  // close would drop SQLite's locks.
  const bool exists = ::stat(path.c_str(), &chosen) == 0;
  const std::string name = NormalPath(path);
  std::lock_guard lock(OpenFilesGuard());
  for (const std::string& database : OpenDatabases())
    for (const char* suffix : kDatabaseSuffixes) {
      const std::string file = database + suffix;
      struct stat st {};
      if (exists && ::stat(file.c_str(), &st) == 0 && st.st_dev == chosen.st_dev && st.st_ino == chosen.st_ino)
        return true;
      // Compared by name too, for a file that does not exist yet, such as a -wal still to be
      // created.
      if (NormalPath(file) == name) return true;
    }
  return false;
}

bool HoldsOpenDatabase(const std::string& folder) {
  std::string dir = NormalPath(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The closing slash keeps "/dados" from matching a database in "/dados2".
  if (dir != "/") dir.push_back('/');
  std::lock_guard lock(OpenFilesGuard());
  for (const std::string& database : OpenDatabases())
    if (NormalPath(database).rfind(dir, 0) == 0) return true;
  return false;
}

bool IsOpenDatabaseLock(const std::string& path) {
  static constexpr std::string_view kLock = ".travas";
  if (path.size() <= kLock.size() || path.compare(path.size() - kLock.size(), kLock.size(), kLock) != 0) return false;
  const std::string database = path.substr(0, path.size() - kLock.size());
  std::lock_guard lock(OpenFilesGuard());
  const std::string name = NormalPath(database);
  for (const std::string& open : OpenDatabases())
    if (NormalPath(open) == name) return true;
  return false;
}

bool IsDataFileName(std::string_view fileName) {
  std::string name(fileName);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view suffix : {".db", "-wal", "-shm", "-journal", ".travas", ".ini"})
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  return false;
}

namespace detail {

void RegisterOpenDatabase(const std::string& database) {
  std::lock_guard lock(OpenFilesGuard());
  OpenDatabases().insert(database);
}

void UnregisterOpenDatabase(const std::string& database) {
  std::lock_guard lock(OpenFilesGuard());
  // Erased by iterator, as erasing by value would remove every entry of that path.
  if (auto it = OpenDatabases().find(database); it != OpenDatabases().end()) OpenDatabases().erase(it);
}

}  // namespace detail

}  // namespace db
