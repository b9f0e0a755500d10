/*
 * Holds an INI text as sections with their lines in file order, each line with its raw text beside
 * the parsed key and value, so a rewrite gives back unchanged lines as they were read. Parse
 * builds this list for the constructor, FromText and Reload, and the read methods look it up
 * through FindSection and FindLine. A change copies the sections, edits the list and hands the
 * copy to SaveOrRestore, which puts it back if Save throws. An ini from FromText takes the same
 * path, but Save and Reload then leave files alone.
 */
#include "platform/rtl/IniFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace rtl {

namespace {

// Three bytes, the count Parse erases. Left in the text, they would stand before a "[" on the
// first line and hide that header.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

bool IsComment(const std::string& trimmed) { return trimmed.empty() || trimmed[0] == ';'; }

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Refuses what Parse would read back differently: a section named "a]b" would return as "a". The
// name comes back trimmed, as FindSection compares it.
std::string CheckedSection(const std::string& section) {
  const std::string name = Trim(section);
  if (name.empty() || HasLineBreak(name) || name.find(']') != std::string::npos)
    throw std::invalid_argument("Nome de seção inválido: " + section);
  return name;
}

// A "=" inside the key would move the split between key and value, a leading ";" would turn the
// line into a comment and a leading "[" into a header.
std::string CheckedKey(const std::string& key) {
  const std::string name = Trim(key);
  if (name.empty() || HasLineBreak(name) || name.find('=') != std::string::npos ||
      name[0] == ';' || name[0] == '[')
    throw std::invalid_argument("Nome de chave inválido: " + key);
  return name;
}

// A file that cannot be opened gives an empty text and found false; Reload parses that as an ini
// without sections.
std::string ReadWholeFile(const std::string& fileName, bool& found) {
  std::ifstream in(fileName, std::ios::binary);
  found = static_cast<bool>(in);
  if (!found) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  RemoveInterruptedSaves(fileName_);
  Reload();
}

// The private constructor sets inMemory_, which is what keeps Save and Reload off the disk;
// fileName_ stays empty.
TIniFile TIniFile::FromText(std::string text) {
  TIniFile ini;
  ini.Parse(std::move(text));
  return ini;
}

// Each line gets a break, the last one too: "[A]\nx=1" is written as "[A]\nx=1\n".
std::string TIniFile::Text() const {
  std::string content = byteOrderMark_ ? kByteOrderMark : "";
  for (const Section& s : sections_) {
    if (s.hasHeader) content += s.header + lineBreak_;
    for (const Line& line : s.lines) content += line.raw + lineBreak_;
  }
  return content;
}

void TIniFile::Reload() {
  if (!inMemory_) {
    bool found = false;
    Parse(ReadWholeFile(fileName_, found));
  }
}

void TIniFile::Parse(std::string text) {
  sections_.clear();
  lineBreak_ = "\n";
  byteOrderMark_ = text.rfind(kByteOrderMark, 0) == 0;
  if (byteOrderMark_) text.erase(0, 3);
  // One "\r\n" anywhere decides for the whole text, so mixed breaks become uniform at the next
  // write.
  if (text.find("\r\n") != std::string::npos) lineBreak_ = "\r\n";

  // An empty text splits into one empty part, which the next line removes, leaving no sections.
  std::vector<std::string> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the final line break
  for (std::string& raw : lines) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string trimmed = Trim(raw);
    if (!trimmed.empty() && trimmed[0] == '[') {
      const std::size_t close = trimmed.find(']');
      Section s;
      // The "[" is at 0, so close - 1 is the length between the brackets: in "[abc]" close is 4
      // and three characters are taken. Without a "]" the rest of the line is the name. Text after
      // the "]" lives on in header alone.
      s.name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      s.header = raw;
      sections_.push_back(std::move(s));
      continue;
    }
    // Lines before the first header need a home to survive a rewrite. FindSection skips this
    // section, so keys in it are kept but cannot be read or changed by name.
    if (sections_.empty()) {
      sections_.emplace_back();
      sections_.back().hasHeader = false;
    }
    Line line;
    line.raw = raw;
    const std::size_t eq = trimmed.find('=');
    // The first "=" splits, so "a=b=c" is key "a" with value "b=c". A line with no "=", or
    // starting with one, keeps an empty key: lookups pass over it, yet its raw text is written
    // back.
    if (!IsComment(trimmed) && eq != std::string::npos && eq > 0) {
      line.key = Trim(trimmed.substr(0, eq));
      line.value = Trim(trimmed.substr(eq + 1));
    }
    sections_.back().lines.push_back(std::move(line));
  }
}

// The pointer leads into sections_ and is good until a section is added or removed or the list is
// replaced.
const TIniFile::Section* TIniFile::FindSection(const std::string& name) const {
  const std::string wanted = Trim(name);
  for (const Section& s : sections_)
    if (s.hasHeader && SameText(s.name, wanted)) return &s;  // the first of duplicates wins
  return nullptr;
}

TIniFile::Section* TIniFile::FindSection(const std::string& name) {
  return const_cast<Section*>(static_cast<const TIniFile*>(this)->FindSection(name));
}

// Looks no further than the first section of that name: a key present just in a later duplicate is
// not found.
const TIniFile::Line* TIniFile::FindLine(const std::string& section, const std::string& key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return nullptr;
  const std::string wanted = Trim(key);
  for (const Line& line : s->lines)
    if (!line.key.empty() && SameText(line.key, wanted)) return &line;  // the first wins
  return nullptr;
}

// The fallback is for a missing key; a key written with nothing after "=" gives the empty text.
std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
  const Line* line = FindLine(section, key);
  return line != nullptr ? line->value : fallback;
}

long long TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                long long fallback) const {
  return StrToIntDef(ReadString(section, key, ""), fallback);
}

// Numbers are tried first, and any but zero is true, so "2" and "-1" count as true. Words match in
// either case; a text such as "YES" gives the fallback.
bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  const std::string value = UpperCase(ReadString(section, key, ""));
  long long number = 0;
  if (TryStrToInt(value, number)) return number != 0;
  if (value == "TRUE" || value == "S") return true;
  if (value == "FALSE" || value == "N") return false;
  return fallback;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  // The checks come before any change, so a refused name or value leaves both memory and file as
  // they were.
  const std::string sectionName = CheckedSection(section);
  const std::string keyName = CheckedKey(key);
  if (HasLineBreak(value)) throw std::invalid_argument("Valor com quebra de linha na chave " + keyName);

  // Copied before a section may be added, so a failed save takes back the new section as well as
  // the line.
  std::vector<Section> before = sections_;
  Section* s = FindSection(sectionName);
  if (s == nullptr) {
    Section added;
    added.name = sectionName;
    added.header = "[" + sectionName + "]";
    sections_.push_back(std::move(added));
    // Taken after push_back, which may move the sections and leave earlier pointers dangling.
    s = &sections_.back();
  }
  Line* existing = const_cast<Line*>(FindLine(sectionName, keyName));
  if (existing != nullptr) {
    existing->value = Trim(value);
    // The key keeps the spelling it has in the file, while blanks around "=" go: "Port = 1"
    // written as "PORT" with 2 becomes "Port=2". raw takes the value untrimmed, whereas value is
    // trimmed as Parse would read it.
    existing->raw = existing->key + "=" + value;
  } else {
    // After the section's last non-blank line, so blank separators stay below.
    auto at = s->lines.end();
    while (at != s->lines.begin() && Trim((at - 1)->raw).empty()) --at;
    s->lines.insert(at, Line{keyName, Trim(value), keyName + "=" + value});
  }
  SaveOrRestore(std::move(before));
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
  WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindLine(section, key) != nullptr;
}

// A section is listed when a search for its name ends at itself, so duplicates appear once, in the
// first one's spelling and place.
std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_)
    if (s.hasHeader && FindSection(s.name) == &s) names.push_back(s.name);
  return names;
}

// Keys differing just in case are listed once, as first written. An unknown section gives an empty
// list.
std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const Line& line : s->lines) {
      if (line.key.empty()) continue;
      bool seen = false;
      for (const std::string& k : keys) seen = seen || SameText(k, line.key);
      if (!seen) keys.push_back(line.key);
    }
  return keys;
}

void TIniFile::EraseSection(const std::string& section) {
  const std::string wanted = Trim(section);
  std::vector<Section> before = sections_;
  // Removes all sections of the name; otherwise a later duplicate would become the one FindSection
  // returns.
  std::erase_if(sections_, [&](const Section& s) { return s.hasHeader && SameText(s.name, wanted); });
  // A name that matched nothing leaves the sizes equal, and the file is not rewritten.
  if (sections_.size() != before.size()) SaveOrRestore(std::move(before));
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  // Every section and line of that name goes, so no hidden duplicate comes to light.
  const std::string wantedSection = Trim(section), wantedKey = Trim(key);
  std::vector<Section> before = sections_;
  bool changed = false;
  for (Section& s : sections_) {
    if (!s.hasHeader || !SameText(s.name, wantedSection)) continue;
    // The |= runs the erase for each matching section; a || would stop erasing after the first
    // success.
    changed |= std::erase_if(s.lines, [&](const Line& line) {
                 return !line.key.empty() && SameText(line.key, wantedKey);
               }) > 0;
  }
  if (changed) SaveOrRestore(std::move(before));
}

void TIniFile::SaveOrRestore(std::vector<Section> before) {
  try {
    Save();
  } catch (...) {
    // What the file does not hold must not ride along with a later write.
    sections_ = std::move(before);
    // Memory is back in step with the file, and the caller still learns that the write failed.
    throw;
  }
}

void TIniFile::Save() const {
  if (!inMemory_) ReplaceFile(fileName_, Text());
}

}  // namespace rtl
