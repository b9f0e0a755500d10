/*
 * Finds the station's name, the program's folder and the data folder, and joins paths. DataFolder
 * prefers its environment variable and falls back on ExecutableFolder, which itself falls back on
 * the current folder. A failed system call leads to the fallback or an empty text.
 */
#include "platform/rtl/SystemInfo.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/rtl/Strings.h"

namespace rtl {

namespace {

constexpr std::size_t kComputerNameLength = 15;

// A lone "/" stays, or the root would become an empty text.
std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string ComputerName() {
  char buf[HOST_NAME_MAX + 1] = {};
  // One byte is held back so the zero fill still ends a name that takes all the room.
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  std::string name(buf);
  // The station name is the host's own label, not its domain.
  name = name.substr(0, name.find('.'));
  return Utf8Left(name, kComputerNameLength);
}

std::string ExecutableFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return WithoutTrailingSeparator(exe.parent_path().string());
  return WithoutTrailingSeparator(std::filesystem::current_path(ec).string());
}

std::string DataFolder() {
  const char* home = std::getenv("TRUMO_HOME");
  if (home != nullptr && *home != '\0') return WithoutTrailingSeparator(home);
  return ExecutableFolder();
}

std::string PathJoin(const std::string& folder, const std::string& relative) {
  if (folder.empty()) return relative;
  if (relative.empty()) return folder;
  std::string out = folder;
  if (out.back() != '/') out.push_back('/');
  // Leading slashes are dropped so that "/b" still lands under the folder: "a" and "/b" give
  // "a/b".
  std::size_t skip = 0;
  while (skip < relative.size() && relative[skip] == '/') ++skip;
  out.append(relative, skip);
  return out;
}

}  // namespace rtl
