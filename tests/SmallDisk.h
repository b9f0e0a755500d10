#pragma once
// A folder on a small disk of its own, for the tests of what a full disk
// does to a save: a tmpfs of the size given mounted on a fresh folder where
// the process may mount (as root), otherwise a plain folder where no file may
// grow past that size while the object lives (FileSizeLimit), which fails a
// write the same way at the same point.

#include <filesystem>
#include <memory>
#include <string>

#include "tests/TestSupport.h"

namespace testing_support {

class SmallDisk {
public:
  explicit SmallDisk(unsigned long long bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::filesystem::path& Path() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  // A real tmpfs (else the size limit stands in for it).
  bool Mounted() const { return mounted_; }
  // Takes what space is left: a filler file on the tmpfs; otherwise no file
  // may grow at all from here on.
  void Fill();

private:
  TempDir dir_;
  bool mounted_ = false;
  std::unique_ptr<FileSizeLimit> limit_;
};

}  // namespace testing_support
