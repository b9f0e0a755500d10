#include "platform/db/OpenFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <set>

namespace db {

namespace {

std::mutex& OpenFilesGuard() {
  static std::mutex guard;
  return guard;
}

std::multiset<std::string>& OpenDatabases() {
  static std::multiset<std::string> open;
  return open;
}

constexpr const char* kDatabaseSuffixes[] = {"", "-wal", "-shm", "-journal"};

std::string NormalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path normal = std::filesystem::weakly_canonical(path, error);
  return error ? path : normal.string();
}

}  // namespace

bool IsOpenDatabaseFile(const std::string& path) {
  struct stat chosen {};
  const bool exists = ::stat(path.c_str(), &chosen) == 0;
  const std::string name = NormalPath(path);
  std::lock_guard lock(OpenFilesGuard());
  for (const std::string& database : OpenDatabases())
    for (const char* suffix : kDatabaseSuffixes) {
      const std::string file = database + suffix;
      struct stat st {};
      if (exists && ::stat(file.c_str(), &st) == 0 && st.st_dev == chosen.st_dev && st.st_ino == chosen.st_ino)
        return true;
      if (NormalPath(file) == name) return true;
    }
  return false;
}

namespace detail {

void RegisterOpenDatabase(const std::string& database) {
  std::lock_guard lock(OpenFilesGuard());
  OpenDatabases().insert(database);
}

void UnregisterOpenDatabase(const std::string& database) {
  std::lock_guard lock(OpenFilesGuard());
  if (auto it = OpenDatabases().find(database); it != OpenDatabases().end()) OpenDatabases().erase(it);
}

}  // namespace detail

}  // namespace db
