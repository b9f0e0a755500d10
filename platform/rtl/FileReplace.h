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

// Writes a sibling temporary file, flushes it to disk and renames it over the
// target (a symbolic link is written through to its target). The temporary
// file has the final permissions from its first byte. Throws
// std::runtime_error naming the file and the reason; the old file then stays.
// Leftovers of saves of the same file that were killed midway go first.
void ReplaceFile(const std::string& fileName, std::string_view content,
                 TFileMode mode = TFileMode::KeepExisting);

// Removes the temporary files ("<name>.tmp<pid>_<n>") that saves of the file
// left behind when their process died; those of running processes stay.
// Errors are ignored: what cannot be removed now goes at a later save.
void RemoveInterruptedSaves(const std::string& fileName);

}  // namespace rtl
