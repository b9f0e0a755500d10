#include "platform/db/detail/SqlText.h"

#include "platform/db/detail/Values.h"

namespace db::detail {

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// Walks SQL text and reports the plain stretches, the parameters and the
// statement ends; everything quoted or commented is copied as it stands.
template <class OnText, class OnParam, class OnEnd>
void Scan(const std::string& sql, OnText onText, OnParam onParam, OnEnd onEnd) {
  std::size_t i = 0, n = sql.size();
  while (i < n) {
    char c = sql[i];
    std::size_t start = i;
    if (c == '\'' ) {
      // E'..' strings take backslash escapes.
      bool escapes = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                     (i < 2 || !IsNameChar(sql[i - 2]));
      for (++i; i < n; ++i) {
        if (escapes && sql[i] == '\\') { ++i; continue; }
        if (sql[i] == '\'') {
          if (i + 1 < n && sql[i + 1] == '\'') { ++i; continue; }
          break;
        }
      }
      i = std::min(i + 1, n);
      onText(sql.substr(start, i - start));
    } else if (c == '"') {
      for (++i; i < n; ++i) {
        if (sql[i] == '"') {
          if (i + 1 < n && sql[i + 1] == '"') { ++i; continue; }
          break;
        }
      }
      i = std::min(i + 1, n);
      onText(sql.substr(start, i - start));
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      onText(sql.substr(start, i - start));
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      int depth = 0;
      while (i < n) {
        if (sql[i] == '/' && i + 1 < n && sql[i + 1] == '*') { ++depth; i += 2; continue; }
        if (sql[i] == '*' && i + 1 < n && sql[i + 1] == '/') {
          i += 2;
          if (--depth == 0) break;
          continue;
        }
        ++i;
      }
      onText(sql.substr(start, i - start));
    } else if (c == '$' && (i == 0 || !IsNameChar(sql[i - 1]))) {
      // Dollar quoting: $$...$$ or $tag$...$tag$; a $1 mark is plain text.
      std::size_t j = i + 1;
      while (j < n && IsNameChar(sql[j]) && !(sql[j] >= '0' && sql[j] <= '9' && j == i + 1)) ++j;
      if (j < n && sql[j] == '$') {
        std::string tag = sql.substr(i, j - i + 1);
        std::size_t close = sql.find(tag, j + 1);
        i = close == std::string::npos ? n : close + tag.size();
      } else {
        i = i + 1;
      }
      onText(sql.substr(start, i - start));
    } else if (c == ':') {
      if (i + 1 < n && sql[i + 1] == ':') {
        i += 2;
        onText("::");
      } else if (i + 1 < n && IsNameStart(sql[i + 1])) {
        std::size_t j = i + 1;
        while (j < n && IsNameChar(sql[j])) ++j;
        onParam(sql.substr(i + 1, j - i - 1));
        i = j;
      } else {
        ++i;
        onText(":");
      }
    } else if (c == ';') {
      ++i;
      onEnd();
    } else {
      while (i < n && !(sql[i] == '\'' || sql[i] == '"' || sql[i] == ':' || sql[i] == ';' ||
                        sql[i] == '$' || (sql[i] == '-' && i + 1 < n && sql[i + 1] == '-') ||
                        (sql[i] == '/' && i + 1 < n && sql[i + 1] == '*')))
        ++i;
      if (i == start) ++i;
      onText(sql.substr(start, i - start));
    }
  }
}

}  // namespace

ParsedSql ParseSql(const std::string& sql, TEngine engine) {
  ParsedSql out;
  out.text.reserve(sql.size() + 8);
  Scan(
      sql, [&](const std::string& text) { out.text += text; },
      [&](const std::string& name) {
        std::size_t position = 0;
        while (position < out.names.size() && !SameName(out.names[position], name)) ++position;
        if (position == out.names.size()) out.names.push_back(name);
        out.text += (engine == TEngine::PostgreSQL ? "$" : "?") + std::to_string(position + 1);
      },
      [&] { out.text += ';'; });
  return out;
}

std::vector<std::string> ParameterNames(const std::string& sql) {
  return ParseSql(sql, TEngine::SQLite).names;
}

std::vector<std::string> SplitStatements(const std::string& script) {
  std::vector<std::string> out;
  std::string current;
  bool hasCode = false;
  auto finish = [&] {
    if (hasCode) out.push_back(current);
    current.clear();
    hasCode = false;
  };
  Scan(
      script,
      [&](const std::string& text) {
        current += text;
        bool comment = text.rfind("--", 0) == 0 || text.rfind("/*", 0) == 0;
        if (!comment && text.find_first_not_of(" \t\r\n") != std::string::npos) hasCode = true;
      },
      [&](const std::string& name) {
        current += ":" + name;
        hasCode = true;
      },
      finish);
  finish();
  return out;
}

}  // namespace db::detail
