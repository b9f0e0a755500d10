#include "tests/PowerCutDisk.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {

// The ext4 shutdown request, as the kernel's fs/ext4/ext4.h defines it (the
// system headers do not carry it).
constexpr unsigned long kExt4IocShutdown = _IOR('X', 125, __u32);
constexpr __u32 kExt4GoingFlagsNoLogFlush = 0x2;

constexpr off_t kImageBytes = 64 << 20;

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// A free loop device bound to the image, cleared by the kernel once nothing
// holds it (the test's descriptor, the mount): a test killed midway leaves
// no device behind. The descriptor, or -1 with `reason` set.
int AttachLoop(const std::string& image, std::string& device, std::string& reason) {
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) {
    reason = Errno("/dev/loop-control");
    return -1;
  }
  const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
  int loop = -1;
  for (int attempt = 0; attempt < 10 && loop < 0 && backing >= 0; ++attempt) {
    const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) {
      reason = Errno("LOOP_CTL_GET_FREE");
      break;
    }
    device = "/dev/loop" + std::to_string(number);
    loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (loop < 0) {
      reason = Errno(device);
      break;
    }
    loop_config config{};
    config.fd = static_cast<__u32>(backing);
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (::ioctl(loop, LOOP_CONFIGURE, &config) == 0) break;
    reason = Errno("LOOP_CONFIGURE " + device);
    ::close(loop);
    loop = -1;
    if (errno != EBUSY) break;  // taken by another process meanwhile: the next free one
  }
  if (backing >= 0) ::close(backing);
  ::close(control);
  return loop;
}

}  // namespace

PowerCutDisk::PowerCutDisk() : image_(dir_.Path() / "disk.img"), mountPoint_(dir_.Path() / "mnt") {
  if (::geteuid() != 0) {
    reason_ = "cutting a disk's power takes root (a loop device and a mount)";
    return;
  }
  std::filesystem::create_directory(mountPoint_);
  const int image = ::open(image_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (image < 0 || ::ftruncate(image, kImageBytes) != 0) {
    reason_ = Errno("image " + image_.string());
    if (image >= 0) ::close(image);
    return;
  }
  ::close(image);
  // Inode tables and journal written now, so that no background work of the
  // file system writes after a cut.
  if (!RunQuietly({"mkfs.ext4", "-q", "-F", "-E", "nodiscard,lazy_itable_init=0,lazy_journal_init=0", image_.string()})) {
    reason_ = "mkfs.ext4 could not make the file system (e2fsprogs installed?)";
    return;
  }
  loopFd_ = AttachLoop(image_.string(), device_, reason_);
  if (loopFd_ >= 0 && !Mount()) reason_ = Errno("mount " + device_ + " on " + mountPoint_.string());
}

PowerCutDisk::~PowerCutDisk() {
  Unmount();
  if (loopFd_ >= 0) {
    ::ioctl(loopFd_, LOOP_CLR_FD, 0);
    ::close(loopFd_);
  }
}

bool PowerCutDisk::Mount() {
  mounted_ = ::mount(device_.c_str(), mountPoint_.c_str(), "ext4", MS_NOSUID | MS_NODEV, "") == 0;
  return mounted_;
}

void PowerCutDisk::Unmount() {
  if (!mounted_) return;
  // A file left open on it keeps it busy: it goes from the tree at once and
  // away when that file closes.
  if (::umount2(mountPoint_.c_str(), 0) != 0) ::umount2(mountPoint_.c_str(), MNT_DETACH);
  mounted_ = false;
}

void PowerCutDisk::Settle() {
  const int fd = ::open(mountPoint_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::syncfs(fd) != 0) throw std::runtime_error(Errno("syncfs " + mountPoint_.string()));
  ::close(fd);
}

void PowerCutDisk::Cut() {
  const int fd = ::open(mountPoint_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  __u32 flags = kExt4GoingFlagsNoLogFlush;
  const bool cut = fd >= 0 && ::ioctl(fd, kExt4IocShutdown, &flags) == 0;
  const std::string error = Errno("EXT4_IOC_SHUTDOWN " + mountPoint_.string());
  if (fd >= 0) ::close(fd);
  if (!cut) throw std::runtime_error(error);
}

void PowerCutDisk::Remount() {
  if (::umount2(mountPoint_.c_str(), 0) != 0)
    throw std::runtime_error(Errno("umount " + mountPoint_.string() + " (a file still open on it?)"));
  mounted_ = false;
  if (!Mount()) throw std::runtime_error(Errno("mount " + device_ + " again"));
}

}  // namespace testing_support
