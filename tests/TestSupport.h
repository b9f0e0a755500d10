#pragma once
// Helpers for tests: temporary folders and the published data beside the checkout.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// The project's source folder (from TRUMO_SOURCE_DIR, set by the build).
std::filesystem::path SourceDir();

// The official NF-e XSD folder: $TRUMO_SCHEMAS when set, else
// ../shared/schemas/nfe beside the checkout. Empty when neither exists.
std::filesystem::path NfeSchemasDir();

// A file of the shared published data (../shared/data/<name>); empty when absent.
std::filesystem::path SharedDataFile(const std::string& name);

// While it lives, no write of this process may make a file larger than
// `bytes`: such a write fails (EFBIG, "File too large") as on a full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(unsigned long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  unsigned long long previousSoft_ = 0;
  void (*previousHandler_)(int) = nullptr;
};

// While it lives, what this process writes to std::cerr (the program's log)
// is kept here instead.
class CapturedLog {
public:
  CapturedLog();
  ~CapturedLog();
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::string Text() const { return text_.str(); }

private:
  std::ostringstream text_;
  std::streambuf* previous_ = nullptr;
};

// Runs a program (found on the PATH, else in /usr/sbin or /sbin) with its
// output thrown away; true when it exits with 0.
bool RunQuietly(std::vector<std::string> args);

// Whole file as text; throws when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& content);
// The text files (".txt") under a folder, by their names relative to it, sorted.
std::vector<std::string> ArquivosTxt(const std::filesystem::path& pasta);

// The text of a PDF as poppler's pdftotext lays it out (-layout), every page
// or one (from 1); throws when the tool cannot read the file.
std::string PdfText(const std::filesystem::path& pdf, int page = 0);

}  // namespace testing_support
