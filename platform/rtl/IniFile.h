#pragma once
// INI files as Windows reads and writes them: sections and keys compared
// without regard to case, values kept as text exactly as written (no quoting),
// order of sections and keys kept, the file rewritten whole on every change.
// Lines starting with ";" are comments and survive a rewrite.

#include <string>
#include <vector>

namespace rtl {

class TIniFile {
public:
  // Reads the file when it exists; a missing file is an empty one.
  explicit TIniFile(std::string fileName);
  // An ini held in memory only: writes change it and no file.
  static TIniFile FromText(std::string text);

  // The whole content as it would be written.
  std::string Text() const;

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  long long ReadInteger(const std::string& section, const std::string& key, long long fallback) const;
  // "1"/"0" as Windows writes them; "true"/"false" and "S"/"N" are read too.
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

  // Each write rewrites the file; a failure to write throws std::runtime_error.
  // A section, key or value that would break the line structure (a line break,
  // a "]" in a section, a "=" in a key) throws std::invalid_argument.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, long long value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(const std::string& section) const;  // its keys
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

  // Re-reads the file from disk, dropping what is in memory (nothing for an
  // ini held in memory).
  void Reload();

private:
  struct Line {
    std::string key;  // empty for comments and blank lines
    std::string value;
    std::string raw;  // the line as read, written back while unchanged
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
    std::string header;      // the "[name]" line as read
    bool hasHeader = true;   // false for the lines before the first section
  };
  const Section* FindSection(const std::string& name) const;
  Section* FindSection(const std::string& name);
  const Line* FindLine(const std::string& section, const std::string& key) const;
  TIniFile() : inMemory_(true) {}
  void Parse(std::string text);
  void Save() const;
  // Save; when it fails, the sections go back to `before` (what the file holds).
  void SaveOrRestore(std::vector<Section> before);

  std::string fileName_;
  std::vector<Section> sections_;  // the first may be unnamed (lines before any section)
  std::string lineBreak_ = "\n";   // as the file had it ("\r\n" for a file from Windows)
  bool byteOrderMark_ = false;
  bool inMemory_ = false;
};

}  // namespace rtl
