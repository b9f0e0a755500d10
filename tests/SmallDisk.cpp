/*
 * Limits the space under a temporary folder, by a tmpfs mount or else by a FileSizeLimit, and can
 * use up what remains.
 */
#include "tests/SmallDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace testing_support {

SmallDisk::SmallDisk(unsigned long long bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  mounted_ = ::geteuid() == 0 &&
             ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!mounted_) limit_ = std::make_unique<FileSizeLimit>(bytes);
}

SmallDisk::~SmallDisk() {
  // The body runs before dir_ is destroyed, so the tmpfs is detached before its folder goes.
  limit_.reset();
  if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
}

void SmallDisk::Fill() {
  if (!mounted_) {
    limit_.reset();
    limit_ = std::make_unique<FileSizeLimit>(0);
    return;
  }
  const int fd = ::open(File(".enchimento").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string block(4096, 'x');
  // Whole blocks go first for speed; single bytes then take any remainder too small for a block.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

}  // namespace testing_support
