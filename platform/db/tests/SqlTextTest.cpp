// Reading SQL text: parameter marks, statement splitting, declared types and
// the exact decimal reader.
#include <gtest/gtest.h>

#include "platform/db/detail/Session.h"
#include "platform/db/detail/SqlText.h"
#include "platform/db/detail/Values.h"

using db::TEngine;
using db::TFieldType;
using db::detail::ParseSql;

namespace {

// Each case gives the input, the text expected for PostgreSQL and the names in order of first use.
// A mark becomes $ plus its position in that list, so :A and :b1 turn into $1 and $2. Names match
// without regard to case and keep their first spelling: :A then :a share $1 and are listed once,
// as A.
TEST(ParseSql, FindsParametersOnlyOutsideQuotesCommentsAndCasts) {
  struct Case {
    const char* sql;
    const char* postgres;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"SELECT * FROM T WHERE A = :A AND B = :b1", "SELECT * FROM T WHERE A = $1 AND B = $2", {"A", "b1"}},
      {"WHERE A = :A OR B = :a", "WHERE A = $1 OR B = $1", {"A"}},
      {"SELECT ':A', \"x:B\", 'it''s :C' FROM T", "SELECT ':A', \"x:B\", 'it''s :C' FROM T", {}},
      {"SELECT E'a\\':A' || :D", "SELECT E'a\\':A' || $1", {"D"}},
      {"SELECT x::text, :P::int", "SELECT x::text, $1::int", {"P"}},
      {"SELECT 1 -- :C\n, :D /* :E /* :F */ */", "SELECT 1 -- :C\n, $1 /* :E /* :F */ */", {"D"}},
      {"SELECT $$ :A $$, $t$ :B $t$, $1", "SELECT $$ :A $$, $t$ :B $t$, $1", {}},
      {"SELECT a[1:2], :=x", "SELECT a[1:2], :=x", {}},
      {"SELECT :_X9;", "SELECT $1;", {"_X9"}},
  };
  for (const Case& c : cases) {
    // What must stay untouched is a colon inside a quoted or dollar-quoted string, a comment
    // (nested ones included), a :: cast, an array slice or :=. A $1 already in the text adds no
    // name.
    auto parsed = ParseSql(c.sql, TEngine::PostgreSQL);
    EXPECT_EQ(parsed.text, c.postgres) << c.sql;
    EXPECT_EQ(parsed.names, c.names) << c.sql;
  }
  // SQLite takes the same numbering written as ?N, and the repeated :A goes back to ?1 instead of
  // taking a third number.
  EXPECT_EQ(ParseSql("A = :A OR B = :B OR C = :A", TEngine::SQLite).text, "A = ?1 OR B = ?2 OR C = ?1");
}

// Semicolons in the default value, the line comment, the quoted value and the block comment do not
// split. The pieces that hold only blanks or comments are dropped, which is why two parts remain.
TEST(SplitStatements, SplitsAtSemicolonsOfCodeOnly) {
  auto parts = db::detail::SplitStatements(
      "CREATE TABLE A (X VARCHAR(5) DEFAULT ';');\n-- comment; still comment\n"
      "INSERT INTO A VALUES ('a;b'); /* ; */ ;\n  \n-- trailing comment only\n");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], "CREATE TABLE A (X VARCHAR(5) DEFAULT ';')");
  // Only the quoted value is looked for, so the test leaves open whether the comment ahead of the
  // INSERT stays in its part.
  EXPECT_NE(parts[1].find("'a;b'"), std::string::npos);
}

// A trigger body runs from BEGIN to its own END, and the semicolons between them belong to one
// statement. The END of the CASE and the quoted 'end;' must not be taken for the end of the body.
TEST(SplitStatements, ATriggersBodyKeepsItsStatements) {
  const std::string sqlite =
      "CREATE TRIGGER T1 AFTER INSERT ON A BEGIN\n"
      "  DELETE FROM B WHERE X = NEW.X;\n"
      "  INSERT INTO B (X, Y) SELECT NEW.X, CASE WHEN NEW.Y > 0 THEN 'end;' END FROM A WHERE X = NEW.X;\n"
      "END";
  // Lower-case keywords and the TEMP form must be recognised as a trigger too.
  const std::string temporario = "create temp trigger t2 after delete on a begin delete from b; end";
  // This trigger has no BEGIN body, so it ends at the first semicolon after it.
  const std::string postgres = "CREATE TRIGGER T3 AFTER INSERT ON A FOR EACH ROW EXECUTE FUNCTION F()";
  const auto parts = db::detail::SplitStatements(sqlite + ";\n" + temporario + ";\n" + postgres +
                                                 ";\nCREATE TABLE BEGIN_END (X INTEGER);\nSELECT 1");
  // The fifth part is SELECT 1, which counts although no semicolon closes it. The line break after
  // a semicolon stays at the head of the next part.
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[0], sqlite);
  EXPECT_EQ(parts[1], "\n" + temporario);
  EXPECT_EQ(parts[2], "\n" + postgres);
  // BEGIN inside a longer identifier is not the keyword.
  EXPECT_EQ(parts[3], "\nCREATE TABLE BEGIN_END (X INTEGER)");
}

// For NUMERIC and DECIMAL the scale decides: 2 or 4 decimals give Currency, 6 give Float, a
// precision alone gives Integer, and no precision at all gives Float. Size is filled for the sized
// character types and is 0 for the others here. An empty declaration yields Unknown.
TEST(TypeFromDeclaration, DeclaredTypesToFieldTypes) {
  struct Case {
    const char* declared;
    TFieldType type;
    int size;
  };
  const Case cases[] = {
      {"INTEGER", TFieldType::Integer, 0},       {"bigint", TFieldType::Integer, 0},
      {"NUMERIC(18,4)", TFieldType::Currency, 0}, {"DECIMAL(15, 2)", TFieldType::Currency, 0},
      {"NUMERIC(15,6)", TFieldType::Float, 0},   {"NUMERIC", TFieldType::Float, 0},
      {"NUMERIC(10)", TFieldType::Integer, 0},   {"DOUBLE PRECISION", TFieldType::Float, 0},
      {"REAL", TFieldType::Float, 0},            {"VARCHAR(60)", TFieldType::String, 60},
      {"CHAR(1)", TFieldType::String, 1},        {"CHARACTER VARYING(20)", TFieldType::String, 20},
      {"TEXT", TFieldType::Memo, 0},             {"DATE", TFieldType::Date, 0},
      {"TIMESTAMP", TFieldType::DateTime, 0},    {"DATETIME", TFieldType::DateTime, 0},
      {"TIME", TFieldType::Time, 0},             {"BOOLEAN", TFieldType::Boolean, 0},
      {"BLOB", TFieldType::Blob, 0},             {"", TFieldType::Unknown, 0},
  };
  for (const Case& c : cases) {
    auto def = db::detail::TypeFromDeclaration(c.declared);
    EXPECT_EQ(def.DataType, c.type) << c.declared;
    EXPECT_EQ(def.Size, c.size) << c.declared;
  }
}

TEST(ParseDecimal, ExactToTheFourthDecimal) {
  struct Case {
    const char* text;
    std::int64_t scaled;
  };
  const Case cases[] = {
      {"12.3400", 123400}, {"-0.0001", -1}, {"0.00005", 1}, {"-0.00005", -1}, {"0.00004999", 0},
      {"922337203685477.5807", 9223372036854775807LL}, {"7", 70000}, {".5", 5000}, {"1e2", 1000000},
  };
  for (const Case& c : cases) {
    auto value = db::detail::ParseDecimal(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(value->Scaled(), c.scaled) << c.text;
  }
  // Besides malformed text, a number too large for the scaled 64-bit integer gives an empty
  // result, not a wrapped value.
  for (const char* bad : {"", "-", "1.2.3", "12,5", "abc", "99999999999999999999"})
    EXPECT_FALSE(db::detail::ParseDecimal(bad).has_value()) << bad;
}

TEST(ParseIsoDateTime, EngineDateTexts) {
  using rtl::TDateTime;
  EXPECT_EQ(*db::detail::ParseIsoDateTime("2024-02-29"), TDateTime::EncodeDate(2024, 2, 29));
  // Fractions of a second do not show in the text, and the -03 offset in the next check is not
  // applied: the hour stays 13.
  EXPECT_EQ(db::detail::ParseIsoDateTime("2024-02-29 13:45:10.123456")->ToIsoDateTime(), "2024-02-29 13:45:10");
  EXPECT_EQ(db::detail::ParseIsoDateTime("2024-02-29 13:45:10-03")->ToIsoDateTime(), "2024-02-29 13:45:10");
  // A time may come without its seconds.
  EXPECT_EQ(db::detail::ParseIsoTime("07:05")->DecodeTime().minute, 5);
  for (const char* bad : {"2023-02-29", "29/02/2024", "2024-13-01", "2024-01-01 25:00:00", "x"})
    EXPECT_FALSE(db::detail::ParseIsoDateTime(bad).has_value()) << bad;
}

// The stored form of a date counts its day itself: every day of years 1 to
// 9999 reads as the calendar's own encoding of it, and the texts of days
// that do not exist read as nothing.
TEST(ParseIsoDate, EveryDayAsTheCalendarEncodesIt) {
  using rtl::TDateTime;
  // Adding 1.0 moves one day ahead. The loop makes about 3.65 million round trips, so the checks
  // inside are ASSERTs that stop at the first bad day.
  for (TDateTime day = TDateTime::EncodeDate(1, 1, 1); day <= TDateTime::EncodeDate(9999, 12, 31); day = day + 1.0) {
    const auto read = db::detail::ParseIsoDate(day.ToIsoDate());
    ASSERT_TRUE(read.has_value()) << day.ToIsoDate();
    ASSERT_EQ(read->Value(), day.Value()) << day.ToIsoDate();
  }
  // These cover year zero, days past the end of a month, 1900 as a century that is no leap year,
  // single-digit months, other separators and a trailing letter.
  for (const char* bad : {"0000-01-01", "2023-02-29", "1900-02-29", "2024-02-30", "2024-04-31", "2024-00-10",
                          "2024-13-01", "2024-01-00", "2024-01-32", "2024-1-01", "2024/01/01", "2024-01-0a", ""})
    EXPECT_FALSE(db::detail::ParseIsoDate(bad).has_value()) << bad;
  // 2000 is divisible by 400, so unlike 1900 it has a February 29.
  EXPECT_TRUE(db::detail::ParseIsoDate("2000-02-29").has_value());
}

}  // namespace
