#pragma once
// Replacing a file's whole content so that a crash or a power cut leaves
// either the old file or the new one, never half of either.

#include <string>
#include <string_view>

namespace rtl {

enum class TFileMode {
  KeepExisting,  // the permissions of the file replaced; a new file gets the defaults
  OwnerOnly,     // read and write for the owner only, new or replaced (files holding secrets)
};

// What a failed write, rename or folder creation with this errno means, in
// the user's words ("disco cheio; ...", "acesso negado").
std::string WriteErrorReason(int error);

// Writes a sibling temporary file, flushes it to disk, renames it over the
// target (a symbolic link is written through to its target) and flushes the
// folder, so that a save that returned survives a power cut. The temporary
// file has the final permissions from its first byte. Throws
// std::runtime_error naming the file and the reason; the old file then stays
// (unless the folder alone could not be flushed: the new file is in place,
// and saving it again makes sure of it). Leftovers of saves of the same file
// that were killed or cut midway go first.
void ReplaceFile(const std::string& fileName, std::string_view content,
                 TFileMode mode = TFileMode::KeepExisting);

// A file written in pieces that replaces fileName only once complete: the
// pieces go to a sibling temporary file ("<name>.tmp<pid>_<n>", created with
// the final permissions), which Commit flushes to disk and renames over the
// target, and flushes the folder. Until then the old file stays as it was; a
// replacement destroyed (or a process killed, or the power cut) before Commit
// leaves no file under the final name (the temporary file left goes at a
// later save). Others may append to TemporaryName() by name; Append writes
// through this object.
// Errors throw std::runtime_error naming the file and the reason.
class TFileReplacement {
public:
  explicit TFileReplacement(const std::string& fileName, TFileMode mode = TFileMode::KeepExisting);
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  const std::string& TemporaryName() const { return temp_; }
  void Append(std::string_view content);
  void Commit();
  // Removes the temporary file; the old file stays.
  void Discard();

private:
  std::string fileName_, target_, temp_;
  int fd_ = -1;
  bool finished_ = false;
};

// Removes the temporary files ("<name>.tmp<pid>_<n>") that saves of the file
// left behind when their process died or the machine went down; those a save
// in progress holds open stay. Errors are ignored: what cannot be removed now
// goes at a later save.
void RemoveInterruptedSaves(const std::string& fileName);

}  // namespace rtl
