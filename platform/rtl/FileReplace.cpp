#include "platform/rtl/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace rtl {

namespace {

[[noreturn]] void ThrowWriteError(const std::string& fileName, int error) {
  throw std::runtime_error("Não foi possível gravar o arquivo " + fileName + ": " +
                           std::strerror(error));
}

bool WriteAll(int fd, std::string_view content) {
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void ReplaceFile(const std::string& fileName, std::string_view content, TFileMode mode) {
  std::string target = fileName;
  char resolved[PATH_MAX];
  if (::realpath(fileName.c_str(), resolved) != nullptr) target = resolved;  // follow a link

  // A name of its own per writer, so two writers never share a temporary file.
  static std::atomic<unsigned> counter{0};
  const mode_t createMode = mode == TFileMode::OwnerOnly ? (S_IRUSR | S_IWUSR) : 0666;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd < 0 && errno != EEXIST) ThrowWriteError(fileName, errno);
  }
  if (fd < 0) ThrowWriteError(fileName, EEXIST);

  struct stat existing {};
  if (mode == TFileMode::OwnerOnly)
    ::fchmod(fd, S_IRUSR | S_IWUSR);
  else if (::stat(target.c_str(), &existing) == 0)
    ::fchmod(fd, existing.st_mode & 07777);
  const bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
  const int writeError = errno;
  if (::close(fd) != 0 || !ok) {
    ::unlink(temp.c_str());
    ThrowWriteError(fileName, ok ? errno : writeError);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    ThrowWriteError(fileName, error);
  }
}

}  // namespace rtl
