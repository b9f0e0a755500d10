/*
 * Turns what an engine reports about result columns into field definitions: names become upper
 * case, non-empty and unique, and declared type texts become field types with a size. The type is
 * found by looking for known words in the text before the parenthesis, while the numbers inside it
 * settle string size and numeric scale.
 */
#include <cstdlib>

#include "platform/db/detail/Session.h"
#include "platform/db/detail/Values.h"

namespace db::detail {

void NormaliseColumnNames(std::vector<TFieldDef>& columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string name = AsciiUpper(columns[i].Name);
    if (name.empty()) name = "COLUNA";
    std::string unique = name;
    for (int suffix = 1;; ++suffix) {
      bool taken = false;
      // Earlier columns already carry their final names, so a generated name is checked too: ID,
      // ID, ID_1 become ID, ID_1, ID_1_1.
      for (std::size_t j = 0; j < i && !taken; ++j) taken = columns[j].Name == unique;
      if (!taken) break;
      unique = name + "_" + std::to_string(suffix);
    }
    columns[i].Name = unique;
  }
}

namespace {

// "(18,4)" after the type name: precision and scale; -1 when absent.
void Modifiers(const std::string& declared, int& first, int& second) {
  first = second = -1;
  auto open = declared.find('(');
  if (open == std::string::npos) return;
  // atoi stops at the first character that is not a digit, so "(18,4)" gives 18 here and 4 after
  // the comma.
  first = std::atoi(declared.c_str() + open + 1);
  auto comma = declared.find(',', open);
  if (comma != std::string::npos) second = std::atoi(declared.c_str() + comma + 1);
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

TFieldDef TypeFromDeclaration(const std::string& declaredText) {
  TFieldDef def;
  def.DataType = TFieldType::Unknown;
  std::string declared = AsciiUpper(declaredText);
  if (declared.empty()) return def;
  std::string base = declared.substr(0, declared.find('('));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  int first = 0, second = 0;
  Modifiers(declared, first, second);
  // The first match wins, and a text that matches nothing stays Unknown. DATE and TIME are
  // compared whole so that they do not catch DATETIME or TIMESTAMP.
  if (Has(base, "BOOL")) def.DataType = TFieldType::Boolean;
  else if (base == "DATE") def.DataType = TFieldType::Date;
  else if (Has(base, "TIMESTAMP") || Has(base, "DATETIME")) def.DataType = TFieldType::DateTime;
  else if (base == "TIME" || Has(base, "TIME WITH")) def.DataType = TFieldType::Time;
  else if (Has(base, "INT")) def.DataType = TFieldType::Integer;
  else if (Has(base, "CHAR") || Has(base, "CLOB") || Has(base, "TEXT")) {
    // VARCHAR(60) gives String of size 60, VARCHAR without a length String of size 0, and TEXT a
    // Memo.
    bool sized = first > 0 && !Has(base, "TEXT") && !Has(base, "CLOB");
    def.DataType = sized || Has(base, "CHAR") ? TFieldType::String : TFieldType::Memo;
    def.Size = sized ? first : 0;
  } else if (Has(base, "BLOB") || Has(base, "BYTEA")) def.DataType = TFieldType::Blob;
  else if (Has(base, "REAL") || Has(base, "FLOA") || Has(base, "DOUB")) def.DataType = TFieldType::Float;
  else if (Has(base, "MONEY") || Has(base, "CURRENCY")) def.DataType = TFieldType::Currency;
  else if (Has(base, "NUMERIC") || Has(base, "DECIMAL")) {
    // Money has at most four decimals; more, or no scale at all, is a measure.
    int scale = first < 0 ? -1 : (second < 0 ? 0 : second);
    // NUMERIC(18,4) has scale 4 and reads as Currency, NUMERIC(10) has scale 0 and reads as
    // Integer, and plain NUMERIC has scale -1 and reads as Float.
    if (scale == 0) def.DataType = TFieldType::Integer;
    else if (scale > 0 && scale <= 4) def.DataType = TFieldType::Currency;
    else def.DataType = TFieldType::Float;
  }
  return def;
}

}  // namespace db::detail
