#pragma once
// The floor of writing a file: its finished bytes, already in memory, written
// to a new file with one call. Timed as the thread's CPU time, the kernel's
// copy into the page cache included.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/ThreadCpuTime.h"

namespace bench {

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Seconds taken to write `bytes` to `file` (created or emptied) at once;
// negative when the file was not written whole.
inline double WriteOnceSeconds(const std::filesystem::path& file, const std::string& bytes) {
  const double start = ThreadCpuSeconds();
  bool ok = false;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    ok = static_cast<bool>(out);
  }
  const double seconds = ThreadCpuSeconds() - start;
  return ok && std::filesystem::file_size(file) == bytes.size() ? seconds : -1;
}

}  // namespace bench
