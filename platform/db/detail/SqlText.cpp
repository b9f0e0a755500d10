/*
 * Reads SQL text in one pass and cuts it into plain, quoted and commented stretches, parameter
 * marks and statement ends, which are handed to callbacks. One set of callbacks rebuilds the text
 * with numbered engine marks and collects the parameter names; the other gathers the statements of
 * a script. Stretches arrive in source order and, apart from marks and ends, unchanged, so
 * concatenating them gives back the input. The splitter also feeds its code words to a small state
 * machine that decides whether a ";" ends the statement or belongs to a trigger body.
 */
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
    // The E was already reported with the plain text before the quote, so the prefix is found by
    // looking back. In LIKE'a\' the E ends a longer word, and the backslash stays an ordinary
    // character.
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
      // An unclosed quote, or a backslash as the last character, leaves i at or past n; the clamp
      // keeps the substring and the outer loop in range.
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
        // The tag keeps both dollar signs, so in $a$ x $$ y $a$ the inner $$ closes nothing.
        // Without a closing tag the rest of the text is one stretch.
        std::string tag = sql.substr(i, j - i + 1);
        std::size_t close = sql.find(tag, j + 1);
        i = close == std::string::npos ? n : close + tag.size();
      } else {
        i = i + 1;
      }
      onText(sql.substr(start, i - start));
    } else if (c == ':') {
      // Both colons are consumed together; taken singly, the second one in x::text would start a
      // parameter named text.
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
      // A "$" inside a name, as in a$b, is refused by the dollar branch and also stops the loop
      // above at once. Stepping over it here keeps the scan from looping forever.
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
        // A repeated name reuses its first position: for PostgreSQL, ":X + :Y + :X" becomes "$1 +
        // $2 + $1" with names X and Y, so one value is bound per name.
        std::size_t position = 0;
        while (position < out.names.size() && !SameName(out.names[position], name)) ++position;
        if (position == out.names.size()) out.names.push_back(name);
        out.text += (engine == TEngine::PostgreSQL ? "$" : "?") + std::to_string(position + 1);
      },
      [&] { out.text += ';'; });
  return out;
}

std::vector<std::string> ParameterNames(const std::string& sql) {
  // The engine only changes the prefix of the marks, so either one gives the same names.
  return ParseSql(sql, TEngine::SQLite).names;
}

namespace {

// The words of a statement's code as far as they decide where a trigger
// body ends: an SQLite trigger is CREATE [TEMP] TRIGGER ... BEGIN
// statement; ... END, and only the ";" after that END ends it.
class TriggerBody {
public:
  void Code(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (!IsNameChar(text[i])) {
        // Blanks keep the state, so "END ;" still closes the body, while other punctuation cancels
        // the END.
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') lastIsEnd_ = false;
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < text.size() && IsNameChar(text[j])) ++j;
      Word(text.substr(i, j - i));
      i = j;
    }
  }
  void Other() { lastIsEnd_ = false; }  // a quoted text or a parameter
  // A ";" here belongs to the body.
  bool Open() const { return trigger_ && begun_ && !lastIsEnd_; }
  void Reset() { *this = TriggerBody(); }

private:
  void Word(std::string word) {
    for (char& c : word) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // Only the first three words can declare a trigger: CREATE TRIGGER, or CREATE TEMP TRIGGER.
    // The count carries over between stretches, so a comment between those words does no harm.
    if (words_ < 3) {
      ++words_;
      if (words_ == 1) create_ = word == "CREATE";
      else if (create_ && (word == "TRIGGER")) trigger_ = true;
      else if (!(create_ && words_ == 2 && (word == "TEMP" || word == "TEMPORARY"))) create_ = false;
    }
    // BEGIN counts only after a trigger header; a transaction's "BEGIN;" is split off like any
    // statement.
    if (trigger_ && word == "BEGIN") begun_ = true;
    lastIsEnd_ = word == "END";
  }

  int words_ = 0;
  bool create_ = false, trigger_ = false, begun_ = false, lastIsEnd_ = false;
};

}  // namespace

// "A; -- x\n; B" gives "A" and " B": the middle piece holds only blanks and a comment, and
// surrounding blanks are kept.
std::vector<std::string> SplitStatements(const std::string& script) {
  std::vector<std::string> out;
  std::string current;
  bool hasCode = false;
  TriggerBody trigger;
  auto finish = [&] {
    if (trigger.Open()) {
      current += ';';
      return;
    }
    if (hasCode) out.push_back(current);
    current.clear();
    hasCode = false;
    trigger.Reset();
  };
  Scan(
      script,
      [&](const std::string& text) {
        current += text;
        const bool comment = text.rfind("--", 0) == 0 || text.rfind("/*", 0) == 0;
        if (comment) return;
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) hasCode = true;
        if (text[0] == '\'' || text[0] == '"' || text[0] == '$') trigger.Other();
        else trigger.Code(text);
      },
      [&](const std::string& name) {
        // The scan passes the bare name, so the colon is put back and the statement can still be
        // parsed for parameters later.
        current += ":" + name;
        hasCode = true;
        trigger.Other();
      },
      finish);
  // Without the reset, the last finish would only append a ";" and the remaining text would never
  // reach the result.
  if (trigger.Open()) trigger.Reset();  // an unfinished body is left to the engine to refuse
  finish();
  return out;
}

}  // namespace db::detail
