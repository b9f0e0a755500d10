#pragma once
// A folder on a disk whose power a test can cut: an ext4 file system of its
// own on a loop device over an image file under the temporary folder. Cut()
// shuts the file system down without flushing its journal
// (EXT4_IOC_SHUTDOWN with EXT4_GOING_FLAGS_NOLOGFLUSH): what was written but
// not flushed to the disk is gone, as when the machine loses power. Remount()
// mounts it again, replaying the journal as the next boot does, to see what
// survived.
//
// It takes root (a loop device and a mount). Where it cannot be made (not
// root, a container that refuses the mount, no mkfs.ext4) Available() is
// false and Reason() says why, for the test's skip. Whatever happens, the
// object unmounts the file system, detaches the loop device and removes the
// image when it goes.
//
//   testing_support::PowerCutDisk disk;
//   if (!disk.Available()) GTEST_SKIP() << disk.Reason();

#include <filesystem>
#include <string>

#include "tests/TestSupport.h"

namespace testing_support {

class PowerCutDisk {
public:
  PowerCutDisk();
  ~PowerCutDisk();
  PowerCutDisk(const PowerCutDisk&) = delete;
  PowerCutDisk& operator=(const PowerCutDisk&) = delete;

  bool Available() const { return mounted_; }
  const std::string& Reason() const { return reason_; }

  // The mounted file system's root.
  const std::filesystem::path& Path() const { return mountPoint_; }
  std::string File(const std::string& name) const { return (mountPoint_ / name).string(); }

  // Flushes everything written so far: a cut from here on loses only what
  // follows.
  void Settle();
  // The power goes: the file system stops at once and keeps only what its
  // journal and the disk already hold. Every file still open on it must be
  // closed before Remount.
  void Cut();
  // Mounts the file system again after a Cut, as the next boot does. Throws
  // std::runtime_error when it cannot (a file still open on it).
  void Remount();

private:
  bool Mount();
  void Unmount();

  TempDir dir_;
  std::filesystem::path image_, mountPoint_;
  std::string device_, reason_;
  int loopFd_ = -1;
  bool mounted_ = false;
};

}  // namespace testing_support
