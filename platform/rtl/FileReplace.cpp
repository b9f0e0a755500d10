#include "platform/rtl/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <stdexcept>

namespace rtl {

// The reasons a user can act on, in the program's language.
std::string WriteErrorReason(int error) {
  switch (error) {
    case ENOSPC: return "disco cheio; libere espaço e grave de novo";
    case EDQUOT: return "cota de disco esgotada; libere espaço e grave de novo";
    case EFBIG: return "o arquivo excede o tamanho que o disco permite";
    case EACCES:
    case EPERM: return "acesso negado";
    case EROFS: return "o disco aceita apenas leitura";
    case ENOENT:
    case ENOTDIR: return "pasta não encontrada";
    case EIO: return "erro de gravação no disco";
    case EISDIR: return "há uma pasta com esse nome";
    case ENAMETOOLONG: return "nome longo demais para o disco";
    default: return "erro do sistema número " + std::to_string(error);
  }
}

namespace {

[[noreturn]] void ThrowWriteError(const std::string& fileName, int error) {
  throw std::runtime_error("Não foi possível gravar o arquivo " + fileName + ": " + WriteErrorReason(error));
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

// The target a name stands for: a symbolic link is written through.
std::string Resolved(const std::string& fileName) {
  char resolved[PATH_MAX];
  return ::realpath(fileName.c_str(), resolved) != nullptr ? std::string(resolved) : fileName;
}

// The pid of a temporary file's name "<file>.tmp<pid>_<n>", 0 when it is not one.
pid_t TemporaryOwner(std::string_view name, std::string_view file) {
  if (name.size() <= file.size() + 4 || name.substr(0, file.size()) != file) return 0;
  std::string_view rest = name.substr(file.size());
  if (rest.substr(0, 4) != ".tmp") return 0;
  rest.remove_prefix(4);
  const std::size_t sep = rest.find('_');
  if (sep == std::string_view::npos || sep == 0 || sep + 1 == rest.size()) return 0;
  long pid = 0;
  unsigned long n = 0;
  const char* pidEnd = rest.data() + sep;
  if (std::from_chars(rest.data(), pidEnd, pid).ptr != pidEnd || pid <= 0) return 0;
  const char* end = rest.data() + rest.size();
  if (std::from_chars(pidEnd + 1, end, n).ptr != end) return 0;
  return static_cast<pid_t>(pid);
}

// A save in progress holds its temporary file open from its creation to the
// rename. A process of that pid that does not hold it is not its writer: the
// writer died, or the machine went down and the pid is another process's
// since (the program's own one, even). When the process's descriptors cannot
// be read (another user's), the file stays while the process lives.
bool SaveInProgress(pid_t owner, const struct stat& temporary) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it("/proc/" + std::to_string(owner) + "/fd", ec);
  if (ec) {
    if (ec == std::errc::no_such_file_or_directory && fs::exists("/proc/self/fd", ec)) return false;
    return ::kill(owner, 0) == 0 || errno == EPERM;  // no /proc to look into: alive may be writing
  }
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    struct stat open {};
    if (::stat(it->path().c_str(), &open) == 0 && open.st_dev == temporary.st_dev && open.st_ino == temporary.st_ino)
      return true;
  }
  return false;
}

void RemoveLeftovers(const std::string& target) {
  namespace fs = std::filesystem;
  const fs::path path(target);
  const std::string file = path.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(path.parent_path().empty() ? fs::path(".") : path.parent_path(), ec), end;
       !ec && it != end; it.increment(ec)) {
    const pid_t owner = TemporaryOwner(it->path().filename().string(), file);
    struct stat temporary {};
    if (owner == 0 || ::lstat(it->path().c_str(), &temporary) != 0 || !S_ISREG(temporary.st_mode) ||
        SaveInProgress(owner, temporary))
      continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

// The folder's entry for a file renamed into it reaches the disk: until then
// a power cut can bring back the old file.
int SyncFolderOf(const std::string& target) {
  const std::string folder = std::filesystem::path(target).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // A file system that cannot flush a folder has nothing to flush.
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}

}  // namespace

void RemoveInterruptedSaves(const std::string& fileName) { RemoveLeftovers(Resolved(fileName)); }

TFileReplacement::TFileReplacement(const std::string& fileName, TFileMode mode)
    : fileName_(fileName), target_(Resolved(fileName)) {
  RemoveLeftovers(target_);

  // Created with the final permissions, so that no other user can open it
  // in between (the umask may take bits away; they are given back below).
  // A new file gets the defaults: 0666 less the umask.
  mode_t finalMode = 0666;
  bool exact = false;
  struct stat existing {};
  if (mode == TFileMode::OwnerOnly) {
    finalMode = S_IRUSR | S_IWUSR;
    exact = true;
  } else if (::stat(target_.c_str(), &existing) == 0) {
    finalMode = existing.st_mode & 07777;
    exact = true;
  }

  // A name of its own per writer, so two writers never share a temporary file.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = target_ + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, finalMode & 0777);
    if (fd_ < 0 && errno != EEXIST) ThrowWriteError(fileName_, errno);
  }
  if (fd_ < 0) ThrowWriteError(fileName_, EEXIST);

  struct stat created {};
  if (exact && ::fstat(fd_, &created) == 0 && (created.st_mode & 07777) != finalMode) ::fchmod(fd_, finalMode);
}

TFileReplacement::~TFileReplacement() { Discard(); }

void TFileReplacement::Append(std::string_view content) {
  if (finished_) ThrowWriteError(fileName_, EBADF);
  if (!WriteAll(fd_, content)) {
    const int error = errno;
    Discard();
    ThrowWriteError(fileName_, error);
  }
}

// The temporary file stays open until it has its final name, so that no
// other save takes it for a leftover meanwhile.
void TFileReplacement::Commit() {
  if (finished_) ThrowWriteError(fileName_, EBADF);
  if (::fsync(fd_) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    Discard();
    ThrowWriteError(fileName_, error);
  }
  finished_ = true;
  const int folderError = SyncFolderOf(target_);
  ::close(fd_);  // the content is on the disk already: nothing is left to fail
  fd_ = -1;
  if (folderError != 0) ThrowWriteError(fileName_, folderError);
}

void TFileReplacement::Discard() {
  if (finished_) return;
  finished_ = true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

void ReplaceFile(const std::string& fileName, std::string_view content, TFileMode mode) {
  TFileReplacement replacement(fileName, mode);
  replacement.Append(content);
  replacement.Commit();
}

}  // namespace rtl
