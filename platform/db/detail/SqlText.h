#pragma once
// Reading SQL text: the :NAME parameter marks and the statements of a script.
// Quoted strings ('...', E'...', $tag$...$tag$), quoted names ("..."), line and
// block comments are skipped; "::" casts and ":=" are not parameters.

#include <string>
#include <vector>

#include "platform/db/Dialect.h"

namespace db::detail {

struct ParsedSql {
  std::string text;                // with the engine's positional marks ($1 / ?1)
  std::vector<std::string> names;  // parameter of each position, first appearance order
};

ParsedSql ParseSql(const std::string& sql, TEngine engine);
// The parameter names of a statement, in order of first appearance (upper case kept as written).
std::vector<std::string> ParameterNames(const std::string& sql);
// Splits a script at ";" outside quotes and comments; empty statements are
// dropped. The ";" inside an SQLite trigger's BEGIN ... END belong to it.
std::vector<std::string> SplitStatements(const std::string& script);

}  // namespace db::detail
