// Statements, parameters and result types on the engine of the run.
#include <gtest/gtest.h>

#include "platform/db/DatabaseError.h"
#include "platform/db/Insert.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"
#include "tests/db/DatabaseTest.h"

using db::TFieldType;
using db::TQuery;
using rtl::Currency;
using rtl::TDateTime;
using rtl::Variant;

namespace {

// Runs SQL through a connection, reads the results back and compares them with what went in, on a
// table TESTE created before each test. Most tests set a text on a TQuery, fill its parameters by
// name, call Open or ExecSQL and read fields from the current row; short checks go through ExecSQL
// and ExecScalar of the connection itself. The rows a test needs are its own inserts, so the IDs
// and counts it expects follow from them alone. Where SQLite and PostgreSQL differ, the SQL comes
// from the dialect or the test branches on the engine.
class QueryTest : public db::fixture::DatabaseTest {
protected:
  void SetUp() override {
    // The base set-up has to run first, because the CREATE TABLE below already uses Conn(). The
    // blob column takes its type name from the dialect, as the two engines have no common one.
    DatabaseTest::SetUp();
    Conn().ExecSQL(
        "CREATE TABLE TESTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), OBS TEXT, "
        "VALOR NUMERIC(18,4), QTD DOUBLE PRECISION, DATA DATE, MOMENTO TIMESTAMP, HORA TIME, "
        "ATIVO BOOLEAN, FLAG VARCHAR(1), FOTO " + Conn().SQLDialect().TypeName(TFieldType::Blob) + ")");
  }
};

TEST_F(QueryTest, TextParametersGoInAsValuesNeverAsSql) {
  // Pasted into the SQL, the quotes would end the literal and :NOME would look like another
  // parameter. The last text is a backslash and the letter n, two characters, and not a line
  // break.
  const char* texts[] = {"O'Brien", "100% puro", "a'; DROP TABLE TESTE; --", "ação :NOME ::x", "", "\\n"};
  int id = 0;
  for (const char* text : texts) {
    Conn().ExecSQL("INSERT INTO TESTE (ID, NOME) VALUES (:ID, :NOME)", {{"ID", ++id}, {"NOME", text}});
    EXPECT_EQ(Conn().ExecScalar("SELECT NOME FROM TESTE WHERE ID = :ID", {{"ID", id}}).AsString(), text);
  }
  // LIKE with a parameter: the percent sign typed by the user is data.
  TQuery q(Conn(), "sqlTeste");
  // Of the six texts only "100% puro" begins with 100, and it was the second one inserted, hence
  // one row with ID 2.
  q.SetSQL("SELECT ID FROM TESTE WHERE NOME LIKE :P || '%' ORDER BY ID");
  q.ParamByName("P").SetAsString("100%");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
}

TEST_F(QueryTest, NullParametersAndNullValues) {
  TQuery ins(Conn(), "ins");
  ins.SetSQL("INSERT INTO TESTE (ID, NOME, VALOR, DATA, ATIVO) VALUES (:ID, :NOME, :VALOR, :DATA, :ATIVO)");
  ins.ParamByName("ID").SetAsInteger(1);
  // Null is given in three ways: Clear without a type, Clear with the type of the column, and an
  // empty Variant. All three have to store a null.
  ins.ParamByName("NOME").Clear();
  ins.ParamByName("VALOR").Clear(TFieldType::Currency);
  ins.ParamByName("DATA").Clear(TFieldType::Date);
  ins.ParamByName("ATIVO").SetValue(Variant());
  EXPECT_EQ(ins.ExecSQL(), 1);
  TQuery q(Conn(), "sqlTeste");
  q.SetSQL("SELECT * FROM TESTE WHERE ID = 1 AND NOME IS NULL AND VALOR IS NULL");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  for (const char* name : {"NOME", "OBS", "VALOR", "QTD", "DATA", "MOMENTO", "ATIVO", "FOTO"}) {
    EXPECT_TRUE(q.FieldByName(name).IsNull()) << name;
  }
  // The typed getters turn a null into zero or an empty text instead of failing, so only IsNull
  // tells a null from a real zero.
  EXPECT_EQ(q.FieldByName("VALOR").AsCurrency(), Currency());
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "");
  // A null compared in SQL matches nothing; IS NULL does. A text parameter
  // that only IS NULL uses gets its type from a CAST.
  TQuery n(Conn(), "sqlTeste");
  // V is written twice and set once. The single row is counted by the first half of the OR, since
  // NOME = NULL is unknown and never true.
  n.SetSQL("SELECT COUNT(*) AS N FROM TESTE WHERE (CAST(:V AS VARCHAR(60)) IS NULL AND NOME IS NULL) OR NOME = :V");
  n.ParamByName("V").Clear(TFieldType::String);
  n.Open();
  EXPECT_EQ(n.FieldByName("N").AsInteger(), 1);
}

TEST_F(QueryTest, ParameterMarksInsideQuotesCommentsAndCastsAreText) {
  Conn().ExecSQL("INSERT INTO TESTE (ID, NOME) VALUES (1, 'x:y')");
  TQuery q(Conn(), "sqlTeste");
  // Four marks are only text: ':A' and ':ID' in quotes, :B in a block comment and :C in a line
  // comment. The \n ends that line comment; without it the FROM would be swallowed too. The two
  // real uses of :ID make one parameter and :OUTRO the second, in order of appearance.
  q.SetSQL(
      "SELECT NOME || ':A' AS T, /* :B */ ID -- :C\n"
      "FROM TESTE WHERE ID = :ID AND NOME <> ':ID' AND ID IN (:ID, :OUTRO)");
  ASSERT_EQ(q.Params().Count(), 2);
  EXPECT_EQ(q.Params()[0].Name(), "ID");
  EXPECT_EQ(q.Params()[1].Name(), "OUTRO");
  q.ParamByName("ID").SetAsInteger(1);
  // No row has ID 2; the row is found because IN (1, 2) holds for ID 1.
  q.ParamByName("OUTRO").SetAsInteger(2);
  q.Open();
  EXPECT_EQ(q.FieldByName("T").AsString(), "x:y:A");
  EXPECT_THROW(q.ParamByName("B"), db::EDatabaseError);
  // The double colon is PostgreSQL's cast operator, so this part runs there only. The parser must
  // find N and leave ::text alone: 7 becomes the text 7, and the result is 7-.
  if (Engine() == db::TEngine::PostgreSQL) {
    TQuery c(Conn(), "sqlTeste");
  c.SetSQL("SELECT CAST(:N AS INTEGER)::text || '-' AS T");
    ASSERT_EQ(c.Params().Count(), 1);
    c.ParamByName("N").SetAsInteger(7);
    c.Open();
    EXPECT_EQ(c.FieldByName("T").AsString(), "7-");
  }
}

TEST_F(QueryTest, ParameterValuesSurviveAStatementChangeWithTheSameNames) {
  TQuery q(Conn(), "sqltemp");
  q.SetSQL("SELECT :A AS X");
  q.ParamByName("A").SetAsString("um");
  // A is not set again after this change. Its value is carried over by name, B starts without one,
  // and the result joins both: um + dois.
  q.SetSQL("SELECT :A || :B AS X");
  q.ParamByName("B").SetAsString("dois");
  q.Open();
  EXPECT_EQ(q.FieldByName("X").AsString(), "umdois");
}

TEST_F(QueryTest, DatesAndDateTimesRoundTrip) {
  // A leap day, so that adding one day further down must give 1 March and not 30 February.
  const TDateTime date = TDateTime::EncodeDate(2024, 2, 29);
  const TDateTime moment = TDateTime::EncodeDateTime(1999, 12, 31, 23, 59, 59);
  const TDateTime time = TDateTime::EncodeTime(7, 5, 3);
  TQuery ins(Conn(), "ins");
  ins.SetSQL("INSERT INTO TESTE (ID, DATA, MOMENTO, HORA) VALUES (:ID, :DATA, :MOMENTO, :HORA)");
  ins.ParamByName("ID").SetAsInteger(1);
  ins.ParamByName("DATA").SetAsDate(date + 0.75);  // the time of a date is dropped
  ins.ParamByName("MOMENTO").SetAsDateTime(moment);
  ins.ParamByName("HORA").SetAsTime(time);
  ins.ExecSQL();

  TQuery q(Conn(), "sqlTeste");
  q.SetSQL("SELECT DATA, MOMENTO, HORA FROM TESTE WHERE DATA = :D AND MOMENTO > :M");
  q.ParamByName("D").SetAsDate(date);
  // A TDateTime counts in days, so 1.0 / 86400 is one second. The bound becomes 23:59:58, and the
  // strict > still lets the stored 23:59:59 through.
  q.ParamByName("M").SetAsDateTime(moment - 1.0 / 86400);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("DATA").DataType(), TFieldType::Date);
  EXPECT_EQ(q.FieldByName("MOMENTO").DataType(), TFieldType::DateTime);
  EXPECT_EQ(q.FieldByName("HORA").DataType(), TFieldType::Time);
  EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), date);
  // Compared as ISO text because the time is a fraction of a day held in floating point, where the
  // last bits may differ for the same second.
  EXPECT_EQ(q.FieldByName("MOMENTO").AsDateTime().ToIsoDateTime(), moment.ToIsoDateTime());
  EXPECT_EQ(q.FieldByName("HORA").AsString(), "07:05:03");
  EXPECT_EQ(q.FieldByName("DATA").AsString(), "29/02/2024");

  // Date arithmetic and parts through the dialect.
  const db::Dialect& d = Conn().SQLDialect();
  TQuery e(Conn(), "sqlTeste");
  // The dialect receives pieces of SQL as text, so the ":N" passed to AddDays ends up in the
  // statement and is found there as an ordinary parameter.
  e.SetSQL("SELECT " + d.AddDays("DATA", ":N") + " AS AMANHA, " + d.DatePart(db::TDatePart::Month, "DATA") +
                    " AS MES, " + d.DatePart(db::TDatePart::DayOfWeek, "DATA") + " AS DIA_SEMANA, " +
                    d.DatePart(db::TDatePart::Hour, "MOMENTO") + " AS HORA FROM TESTE");
  e.ParamByName("N").SetAsInteger(1);
  // The type is set before Open because the column is computed: SQLite reports a declared type
  // only for real table columns, and the value would otherwise have nothing to mark it as a date.
  e.SetFieldType("AMANHA", TFieldType::Date);
  e.Open();
  EXPECT_EQ(e.FieldByName("AMANHA").AsDateTime(), TDateTime::EncodeDate(2024, 3, 1));
  EXPECT_EQ(e.FieldByName("MES").AsInteger(), 2);
  EXPECT_EQ(e.FieldByName("DIA_SEMANA").AsInteger(), 4);  // a Thursday
  EXPECT_EQ(e.FieldByName("HORA").AsInteger(), 23);
}

TEST_F(QueryTest, ServerDateAndTimeAreLocal) {
  const db::Dialect& d = Conn().SQLDialect();
  TQuery q(Conn(), "sqlTeste");
  q.SetSQL("SELECT " + d.CurrentDate() + " AS HOJE, " + d.CurrentTimestamp() + " AS AGORA");
  // Both columns are expressions without a declared type in SQLite, so their types are given
  // before the fetch.
  q.SetFieldType("HOJE", TFieldType::Date);
  q.SetFieldType("AGORA", TFieldType::DateTime);
  q.Open();
  TDateTime now = TDateTime::Now();
  // The same day as the workstation (the test does not run across midnight
  // more than once) and the same minute give or take one.
  EXPECT_LE(std::abs(q.FieldByName("HOJE").AsDateTime() - now.DateOnly()), 1.0);
  // A day has 1440 minutes, so the limit is two minutes, about 0.0014 of a day. A server answering
  // in UTC for a zone three hours away would be off by 0.125 and fail.
  EXPECT_LT(std::abs(q.FieldByName("AGORA").AsDateTime() - now), 2.0 / 1440);
}

TEST_F(QueryTest, MoneyReadsAsCurrencyWithoutLoss) {
  // FromScaled counts ten-thousandths: 1 is 0.0001, 1000 is 0.1 and -12345678 is -1234.5678. The
  // last value has 18 digits, as many as NUMERIC(18,4) holds.
  const Currency values[] = {Currency::FromScaled(1),            Currency::FromScaled(1000),
                             Currency::FromScaled(3000),         Currency::FromScaled(-12345678),
                             Currency::FromScaled(999999999999999), Currency::FromScaled(123456789012345678)};
  int id = 0;
  for (Currency v : values) {
    TQuery ins(Conn(), "ins");
    ins.SetSQL("INSERT INTO TESTE (ID, VALOR) VALUES (:ID, :VALOR)");
    ins.ParamByName("ID").SetAsInteger(++id);
    ins.ParamByName("VALOR").SetAsCurrency(v);
    ins.ExecSQL();
  }
  TQuery q(Conn(), "sqlTeste");
  q.SetSQL("SELECT ID, VALOR FROM TESTE ORDER BY ID");
  q.Open();
  EXPECT_EQ(q.FieldByName("VALOR").DataType(), TFieldType::Currency);
  for (Currency v : values) {
    // SQLite stores NUMERIC as a double: exact up to about 15 significant digits.
    if (Engine() == db::TEngine::SQLite && (v.Scaled() > 999999999999999 || v.Scaled() < -999999999999999)) {
      // The cursor and the array advance together, row ID n holding value n. A skipped value must
      // still move the cursor, or the later ones would be compared with the wrong rows.
      q.Next();
      continue;
    }
    EXPECT_EQ(q.FieldByName("VALOR").AsCurrency(), v) << v.ToString();
    q.Next();
  }
  // Sums of money stay exact to the fourth decimal.
  Conn().ExecSQL("DELETE FROM TESTE");
  // A thousand times 0.1 is 100. Since 0.1 has no exact binary form, a sum of doubles may miss 100
  // by a tiny fraction, yet the result read as Currency must equal it exactly.
  for (int i = 1; i <= 1000; ++i)
    Conn().ExecSQL("INSERT INTO TESTE (ID, VALOR) VALUES (:ID, :V)", {{"ID", i}, {"V", Currency::FromScaled(1000)}});
  EXPECT_EQ(Conn().ExecScalar("SELECT SUM(VALOR) FROM TESTE").AsCurrency(), Currency::FromInt(100));
}

TEST_F(QueryTest, SqliteDynamicTypesReadWithTheDeclaredType) {
  if (Engine() != db::TEngine::SQLite) GTEST_SKIP() << "SQLite's storage classes only";
  // Another program (or a hand edit) left values of every storage class.
  Conn().ExecSQL("INSERT INTO TESTE (ID, VALOR, QTD, NOME, DATA, ATIVO) VALUES (1, 12, 3, 42, '2024-01-05', 1)");
  // SQLite converts by column affinity when it stores: the 42 in NOME becomes text and the '7.25'
  // in VALOR a number. What cannot be converted stays text, such as the 'S' in ATIVO, the dates
  // and the empty texts, so the reading side has to deal with it.
  Conn().ExecSQL("INSERT INTO TESTE (ID, VALOR, QTD, NOME, DATA, ATIVO) VALUES (2, 12.5, 2.5, 'x', '2024-01-05 10:30:00', 'S')");
  Conn().ExecSQL("INSERT INTO TESTE (ID, VALOR, QTD, NOME, ATIVO) VALUES (3, '7.25', '1.5', 3.5, 0)");
  Conn().ExecSQL("INSERT INTO TESTE (ID, VALOR, QTD) VALUES (4, '', '')");
  TQuery q(Conn(), "sqlTeste");
  q.SetSQL("SELECT * FROM TESTE ORDER BY ID");
  q.Open();
  EXPECT_EQ(q.FieldByName("VALOR").DataType(), TFieldType::Currency);
  EXPECT_EQ(q.FieldByName("QTD").DataType(), TFieldType::Float);
  EXPECT_EQ(q.FieldByName("NOME").DataType(), TFieldType::String);
  EXPECT_EQ(q.FieldByName("NOME").Size(), 60);
  EXPECT_EQ(q.FieldByName("OBS").DataType(), TFieldType::Memo);
  EXPECT_EQ(q.FieldByName("ATIVO").DataType(), TFieldType::Boolean);
  EXPECT_EQ(q.FieldByName("FOTO").DataType(), TFieldType::Blob);
  // What IDs 1 to 3 must read as, in order. The loop moves on after each row and so leaves the
  // cursor on ID 4, which the null check after it relies on.
  const struct { Currency valor; double qtd; const char* nome; bool ativo; } rows[] = {
      {Currency::FromInt(12), 3.0, "42", true},
      {Currency::FromScaled(125000), 2.5, "x", true},
      {Currency::FromScaled(72500), 1.5, "3.5", false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(q.FieldByName("VALOR").Value(), Variant(r.valor));
    EXPECT_EQ(q.FieldByName("QTD").Value(), Variant(r.qtd));
    EXPECT_EQ(q.FieldByName("NOME").Value(), Variant(r.nome));
    EXPECT_EQ(q.FieldByName("ATIVO").AsBoolean(), r.ativo);
    q.Next();
  }
  EXPECT_TRUE(q.FieldByName("VALOR").IsNull()) << "an empty text in a number column reads as null";
  q.First();
  q.Next();
  // First and Next lead to ID 2, whose stored text also has 10:30:00; the declared type DATE drops
  // it.
  EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), TDateTime::EncodeDate(2024, 1, 5)) << "a date keeps only the day";
  // A text that is no number is an error naming the column, not a silent zero.
  Conn().ExecSQL("UPDATE TESTE SET VALOR = 'doze' WHERE ID = 1");
  TQuery bad(Conn(), "sqlTeste");
  bad.SetSQL("SELECT VALOR FROM TESTE");
  try {
    // Values are converted while the rows are fetched, so the error comes out of Open itself and
    // not from a later field access. After it the query must not count as active.
    bad.Open();
    FAIL();
  } catch (const db::EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("VALOR"), std::string::npos);
  }
  EXPECT_FALSE(bad.Active());
}

// A fetched row is kept compact until something needs its values as
// variants: every way of reading it gives the same values, before and after.
TEST_F(QueryTest, FetchedRowsReadTheSameThroughEveryPath) {
  // Longer than the 15 bytes libstdc++ keeps inside a std::string itself, while N1 and N3 fit
  // there, so the rows mix short and long texts.
  const std::string longo = "UM NOME BEM MAIS LONGO QUE QUINZE LETRAS, ACENTUADO: AÇÃO";
  TQuery ins(Conn(), "ins");
  ins.SetSQL("INSERT INTO TESTE (ID, NOME, VALOR, QTD, DATA, ATIVO, FOTO) VALUES (:ID, :NOME, :VALOR, :QTD, :DATA, :ATIVO, :FOTO)");
  for (int id = 1; id <= 3; ++id) {
    ins.ParamByName("ID").SetAsInteger(id);
    ins.ParamByName("NOME").SetAsString(id == 2 ? longo : "N" + std::to_string(id));
    // Each value depends on the ID, so a row or column mixed up in the fetch shows. For ID 2 this
    // gives 24690 ten-thousandths, or 2.4690, with QTD 0.5 and the date 27 + 2, 29 February.
    ins.ParamByName("VALOR").SetAsCurrency(Currency::FromScaled(12345 * id));
    ins.ParamByName("QTD").SetAsFloat(id / 4.0);
    ins.ParamByName("DATA").SetAsDate(TDateTime::EncodeDate(2024, 2, 27) + id);
    ins.ParamByName("ATIVO").SetAsBoolean(id != 2);
    // The zero in the middle would cut the value short if it were handled as a C string.
    ins.ParamByName("FOTO").SetAsBlob({static_cast<std::uint8_t>(id), 0, 255});
    ins.ExecSQL();
  }
  Conn().ExecSQL("INSERT INTO TESTE (ID) VALUES (4)");  // every other column null

  TQuery q(Conn(), "sqlTeste");
  q.SetSQL("SELECT ID, NOME, VALOR, QTD, DATA, ATIVO, FOTO FROM TESTE ORDER BY ID");
  q.Open();
  // Reads the row the cursor is on at the moment of the call, since q is captured by reference;
  // callers position the query first.
  const auto linha = [&q] {
    std::vector<Variant> valores;
    for (int i = 0; i < q.FieldCount(); ++i) valores.push_back(q.Fields(i).Value());
    return valores;
  };
  std::vector<std::vector<Variant>> lidas;
  for (q.First(); !q.Eof(); q.Next()) lidas.push_back(linha());
  ASSERT_EQ(lidas.size(), 4U);
  EXPECT_EQ(lidas[1][1], Variant(longo));
  EXPECT_EQ(lidas[1][2], Variant(Currency::FromScaled(24690)));
  EXPECT_EQ(lidas[2][3], Variant(0.75));
  EXPECT_EQ(lidas[0][4], Variant(TDateTime::EncodeDate(2024, 2, 28)));
  EXPECT_EQ(lidas[1][4], Variant(TDateTime::EncodeDate(2024, 2, 29)));
  EXPECT_EQ(lidas[1][5], Variant(false));
  EXPECT_EQ(lidas[2][6], Variant(rtl::Blob{3, 0, 255}));
  // Only the ID of the fourth row has a value, and it passes by being equal to itself; the other
  // columns have to be null.
  for (const Variant& v : lidas[3]) EXPECT_TRUE(v == lidas[3][0] || v.IsNull());

  // The getters and the views of the grids.
  q.First();
  q.Next();
  EXPECT_EQ(q.FieldByName("NOME").AsString(), longo);
  EXPECT_EQ(q.FieldByName("VALOR").AsCurrency(), Currency::FromScaled(24690));
  EXPECT_EQ(q.FieldByName("VALOR").AsString(), Variant(Currency::FromScaled(24690)).AsString());
  EXPECT_EQ(q.FieldByName("ID").AsString(), "2");
  EXPECT_EQ(q.FieldByName("DATA").AsString(), "29/02/2024");
  EXPECT_DOUBLE_EQ(q.FieldByName("QTD").AsFloat(), 0.5);
  EXPECT_FALSE(q.FieldByName("ATIVO").AsBoolean());
  EXPECT_EQ(q.FieldByName("FOTO").AsBlob(), (rtl::Blob{2, 0, 255}));
  // RowValue is addressed by row and column, both from 0, and not through the cursor, so row r
  // must match the r-th row of the first pass.
  for (int r = 0; r < 4; ++r)
    for (int f = 0; f < q.FieldCount(); ++f) EXPECT_EQ(q.RowValue(r, f), lidas[r][f]) << r << "," << f;

  // Searching, sorting and editing turn rows into variants: the same values.
  ASSERT_TRUE(q.Locate("NOME", {Variant(longo)}));
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
  // Lookup gives back a value of another row without leaving the current one: ID 2, found by
  // Locate, is still the current row after the sort below.
  EXPECT_EQ(q.Lookup("ID", {Variant(3)}, "VALOR"), lidas[2][2]);
  // Descending order puts ID 3 first with 3.7035, then 2.4690 and 1.2345. The null of ID 4 must
  // not come before them.
  q.SetIndexFieldNames("VALOR DESC");
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2) << "the cursor stays on its row";
  q.First();
  EXPECT_EQ(linha(), lidas[2]);
  q.SetIndexFieldNames("");
  q.First();
  // The rows must be back in the order of the first pass, ID 1 to 4, with no value changed by the
  // sorting in between.
  for (const auto& esperada : lidas) {
    EXPECT_EQ(linha(), esperada);
    q.Next();
  }
}

// The texts of a fetch are kept in blocks of a quarter megabyte: texts that
// fill several, one larger than a block and empty ones read back whole.
TEST_F(QueryTest, FetchedTextsOfAnySizeReadBackWhole) {
  // Size and letter both follow from the ID, so a text cut short or swapped with another is
  // noticed: ID 1 gives 20481 times B, and ID 27 also B but 20507 times. Every fifth ID is empty
  // and ID 7 has 300 KB. Together the 40 rows hold about 920 KB, more than three blocks.
  const auto texto = [](int id) {
    if (id % 5 == 0) return std::string();
    const std::size_t size = id == 7 ? 300 * 1024 : 20 * 1024 + static_cast<std::size_t>(id);
    return std::string(size, static_cast<char>('A' + id % 26));
  };
  TQuery ins(Conn(), "ins");
  ins.SetSQL("INSERT INTO TESTE (ID, OBS) VALUES (:ID, :OBS)");
  for (int id = 1; id <= 40; ++id) {
    ins.ParamByName("ID").SetAsInteger(id);
    ins.ParamByName("OBS").SetAsString(texto(id));
    ins.ExecSQL();
  }
  TQuery q(Conn(), "sqlTeste");
  q.SetSQL("SELECT ID, OBS FROM TESTE ORDER BY ID");
  q.Open();
  int lidas = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    const int id = static_cast<int>(q.FieldByName("ID").AsInteger());
    EXPECT_EQ(q.FieldByName("OBS").AsString(), texto(id)) << id;
    ++lidas;
  }
  // Without the count, a fetch that ended early would pass, as the loop checks only the rows it
  // meets.
  EXPECT_EQ(lidas, 40);
}

TEST_F(QueryTest, ResultTypesOfTheEngineAndNamesInUpperCase) {
  Conn().ExecSQL("INSERT INTO TESTE (ID, NOME, OBS, VALOR, QTD, ATIVO, FOTO) VALUES (:ID, :N, :O, :V, :Q, :A, :F)",
                 {{"ID", 1}, {"N", "nome"}, {"O", "texto longo"}, {"V", Currency::FromInt(5)}, {"Q", 1.25},
                  {"A", true}, {"F", rtl::Blob{0, 10, 200, 0}}});
  TQuery q(Conn(), "sqlTeste");
  // The names are written in lower case and looked up in upper case. The list has eleven columns,
  // the last again called id, which is why index 10 is the one with the suffix while ID still
  // means the first.
  q.SetSQL("select id, nome, obs, valor, qtd, ativo, foto, id * 2 as dobro, nome || '!' as grito, "
                    "qtd * 2 as qtd2, 1 as id FROM TESTE");
  q.Open();
  EXPECT_EQ(q.Fields(0).FieldName(), "ID");
  EXPECT_EQ(q.Fields(10).FieldName(), "ID_1") << "a repeated name gets a suffix";
  EXPECT_EQ(q.FieldByName("ID").DataType(), TFieldType::Integer);
  // DOBRO, GRITO and QTD2 are computed, so their types must come from the result and not from a
  // column declaration.
  EXPECT_EQ(q.FieldByName("DOBRO").DataType(), TFieldType::Integer);
  EXPECT_EQ(q.FieldByName("DOBRO").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("GRITO").DataType(), TFieldType::String);
  EXPECT_EQ(q.FieldByName("GRITO").AsString(), "nome!");
  EXPECT_EQ(q.FieldByName("QTD2").DataType(), TFieldType::Float);
  EXPECT_EQ(q.FieldByName("OBS").DataType(), TFieldType::Memo);
  EXPECT_TRUE(q.FieldByName("ATIVO").AsBoolean());
  EXPECT_EQ(q.FieldByName("FOTO").AsBlob(), (rtl::Blob{0, 10, 200, 0}));
}

TEST_F(QueryTest, UpperAndLikeBehaveAlikeOnBothEngines) {
  // The accented letters matter here: SQLite's own UPPER and LOWER change ASCII letters only, and
  // the checks below expect ã, é and Á to change as well.
  Conn().ExecSQL("INSERT INTO TESTE (ID, NOME) VALUES (1, 'São José'), (2, 'sao jose'), (3, 'Ávila')");
  EXPECT_EQ(Conn().ExecScalar("SELECT UPPER(NOME) FROM TESTE WHERE ID = 1").AsString(), "SÃO JOSÉ");
  EXPECT_EQ(Conn().ExecScalar("SELECT LOWER(NOME) FROM TESTE WHERE ID = 3").AsString(), "ávila");
  // LIKE is case-sensitive on both; searches upper-case both sides.
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TESTE WHERE NOME LIKE 's%'").AsInteger(), 1);
  // Case is folded but accents are kept: 'sao jose' becomes SAO JOSE, which does not match SÃO%,
  // so only the first row counts.
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TESTE WHERE UPPER(NOME) LIKE :P",
                              {{"P", std::string("SÃO%")}}).AsInteger(), 1);
  EXPECT_EQ(Conn().ExecScalar("SELECT ID FROM TESTE WHERE UPPER(NOME) = UPPER(:N)", {{"N", "ávila"}}).AsInteger(), 3);
}

TEST_F(QueryTest, ExecSqlReportsRowsAndPrepareReuses) {
  TQuery ins(Conn(), "ins");
  ins.SetSQL("INSERT INTO TESTE (ID, NOME) VALUES (:ID, :NOME)");
  // Prepared once and run six times; between runs only the parameter values change.
  ins.Prepare();
  for (int i = 1; i <= 5; ++i) {
    ins.ParamByName("ID").SetAsInteger(i);
    ins.ParamByName("NOME").SetAsString("n" + std::to_string(i));
    EXPECT_EQ(ins.ExecSQL(), 1);
  }
  // Parameters of another type than at the first run still bind right.
  ins.ParamByName("ID").SetAsString("6");
  ins.ParamByName("NOME").SetAsInteger(6);
  EXPECT_EQ(ins.ExecSQL(), 1);
  EXPECT_TRUE(ins.Prepared());
  TQuery upd(Conn(), "upd");
  upd.SetSQL("UPDATE TESTE SET NOME = 'x' WHERE ID > :ID");
  upd.ParamByName("ID").SetAsInteger(2);
  // IDs 3, 4, 5 and 6 are above 2. ExecSQL returns the count and RowsAffected keeps it for later.
  EXPECT_EQ(upd.ExecSQL(), 4);
  EXPECT_EQ(upd.RowsAffected(), 4);
  EXPECT_EQ(Conn().ExecScalar("SELECT NOME FROM TESTE WHERE ID = 6").AsString(), "x");
  // A prepared query survives the connection being closed and opened again.
  TQuery sel(Conn(), "sel");
  sel.SetSQL("SELECT COUNT(*) AS N FROM TESTE");
  sel.Prepare();
  sel.Open();
  EXPECT_EQ(sel.FieldByName("N").AsInteger(), 6);
  sel.Close();
  // A prepared statement belongs to the connection that made it, in SQLite as in PostgreSQL, so
  // the next Open of sel needs a new one without the caller preparing again. The rows must outlast
  // the connection as well.
  Conn().Close();
  Conn().Open();
  sel.Open();
  EXPECT_EQ(sel.FieldByName("N").AsInteger(), 6);
}

TEST_F(QueryTest, ErrorsCarryTheEngineReasonAndLeaveTheQueryClosed) {
  TQuery q(Conn(), "sqlTeste");
  q.SetSQL("SELECT NADA FROM TESTE");
  try {
    q.Open();
    FAIL();
  } catch (const db::EDatabaseError& e) {
    // Compared in upper case because PostgreSQL folds unquoted names to lower case and reports the
    // column as nada.
    EXPECT_NE(rtl::UpperCase(e.what()).find("NADA"), std::string::npos) << e.what();
    EXPECT_FALSE(e.EngineCode().empty());
  }
  EXPECT_FALSE(q.Active());
  EXPECT_THROW(Conn().ExecSQL("INSERT INTO TESTE (ID) VALUES (1); DELETE FROM TESTE"), db::EDatabaseError);
  EXPECT_THROW(Conn().ExecSQL("INSERT INTO TESTE (ID) VALUES (1); -- x\nDELETE FROM TESTE"), db::EDatabaseError);
  // Still no rows: a text with two statements is refused whole, before its first INSERT takes
  // effect, even when a comment stands between the two.
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TESTE").AsInteger(), 0);
  // A comment after the semicolon is no second statement, so this one runs and reports its row.
  EXPECT_EQ(Conn().ExecSQL("INSERT INTO TESTE (ID) VALUES (1); -- the end"), 1);
  TQuery empty(Conn(), "vazio");
  EXPECT_THROW(empty.Open(), db::EDatabaseError);
}

TEST_F(QueryTest, InsertRowBindsEachColumnAndRefusesOtherNames) {
  // The value is bound, so its quote and semicolon are stored as they are. Table and column names
  // cannot be parameters; they become part of the SQL text, and the calls below show that a name
  // with other characters is refused.
  db::InsertRow(Conn(), "TESTE", {{"ID", 7}, {"NOME", "x'); DELETE FROM TESTE; --"}});
  EXPECT_EQ(Conn().ExecScalar("SELECT NOME FROM TESTE WHERE ID = 7").AsString(), "x'); DELETE FROM TESTE; --");
  EXPECT_EQ(db::InsertSql("TESTE", {"ID", "NOME"}), "INSERT INTO TESTE (ID, NOME) VALUES (:ID, :NOME)");
  EXPECT_THROW(db::InsertRow(Conn(), "TESTE; DROP", {{"ID", 8}}), db::EDatabaseError);
  EXPECT_THROW(db::InsertRow(Conn(), "TESTE", {{"ID) VALUES (9); --", 8}}), db::EDatabaseError);
  EXPECT_THROW(db::InsertRow(Conn(), "TESTE", {}), db::EDatabaseError);
  // Only the row with ID 7 is there; none of the refused calls wrote anything.
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TESTE").AsInteger(), 1);
}

TEST_F(QueryTest, InsertRowsWritesEveryRowAcrossBatchesWithTheirTypes) {
  // 250 rows: two full batches and a short one, each row's values its own.
  std::vector<std::vector<Variant>> rows;
  // IDs 50, 100, 150, 200 and 250 get a null name, the five counted below. VALOR is a quarter of
  // the ID, such as 62.25 for 249, which four decimals hold exactly.
  for (int i = 1; i <= 250; ++i)
    rows.push_back({i, i % 50 == 0 ? Variant() : Variant("n'" + std::to_string(i)), Currency::FromDouble(i / 4.0)});
  db::InsertRows(Conn(), "TESTE", {"ID", "NOME", "VALOR"}, rows);

  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TESTE").AsInteger(), 250);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TESTE WHERE NOME IS NULL").AsInteger(), 5);
  // Picked around the batch borders: 1 and 99 are in the first hundred, 101 opens the second
  // batch, 201 the short one, and 249 is near its end. None is a multiple of 50, so each has a
  // name.
  for (int id : {1, 99, 101, 201, 249}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Conn().ExecScalar("SELECT NOME FROM TESTE WHERE ID = :ID", {{"ID", id}}).AsString(),
              "n'" + std::to_string(id));
    EXPECT_EQ(Conn().ExecScalar("SELECT VALOR FROM TESTE WHERE ID = :ID", {{"ID", id}}).AsCurrency(),
              Currency::FromDouble(id / 4.0));
  }
  db::InsertRows(Conn(), "TESTE", {"ID"}, {});  // nothing to write

  // A row of the wrong width is refused before anything is written.
  EXPECT_THROW(db::InsertRows(Conn(), "TESTE", {"ID", "NOME"}, {{300, "a"}, {301}}), db::EDatabaseError);
  EXPECT_THROW(db::InsertRows(Conn(), "TESTE; DROP", {"ID"}, {{302}}), db::EDatabaseError);
  // The row 300 had the right width but stood in the same call as the short 301, so it must be
  // missing too.
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TESTE").AsInteger(), 250);
}

TEST_F(QueryTest, DialectLimitUpsertAndReturning) {
  const db::Dialect& d = Conn().SQLDialect();
  for (int i = 1; i <= 5; ++i) Conn().ExecSQL("INSERT INTO TESTE (ID, NOME) VALUES (:ID, 'n')", {{"ID", i}});
  TQuery top(Conn(), "sqlTeste");
  // Two rows after skipping one, so IDs 2 and 3. The dialect's text is joined directly to ORDER BY
  // ID and has to bring its own leading space.
  top.SetSQL("SELECT ID FROM TESTE ORDER BY ID" + d.Limit(2, 1));
  top.Open();
  EXPECT_EQ(top.RecordCount(), 2);
  EXPECT_EQ(top.FieldByName("ID").AsInteger(), 2);

  // The second list is the key that decides between update and insert. The parameters carry the
  // column names: ID 3 exists and is changed, ID 9 is new, and five rows become six.
  std::string upsert = d.Upsert("TESTE", {"ID", "NOME"}, {"ID"});
  Conn().ExecSQL(upsert, {{"ID", 3}, {"NOME", "trocado"}});
  Conn().ExecSQL(upsert, {{"ID", 9}, {"NOME", "novo"}});
  EXPECT_EQ(Conn().ExecScalar("SELECT NOME FROM TESTE WHERE ID = 3").AsString(), "trocado");
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TESTE").AsInteger(), 6);
  EXPECT_THROW(d.Upsert("TESTE; DROP", {"ID"}, {"ID"}), db::EDatabaseError);

  // The named sequence: raise and read in one statement.
  Variant next = Conn().ExecScalar("UPDATE NUMERADOR SET SEQUENCIAL = SEQUENCIAL + :INC WHERE TABELA = :T" +
                                       d.Returning("SEQUENCIAL"),
                                   {{"INC", 2}, {"T", "TNOTADUPLICATA"}});
  // The result is the value after the raise. As INC is 2, the row for this name must exist with 0
  // when the test starts.
  EXPECT_EQ(next.AsInteger(), 2);
  // No row matches, so nothing is returned and ExecScalar gives null. A caller has to check for
  // that, or a missing sequence would read as number 0.
  EXPECT_TRUE(Conn().ExecScalar("UPDATE NUMERADOR SET SEQUENCIAL = SEQUENCIAL + 1 WHERE TABELA = :T" +
                                    d.Returning("SEQUENCIAL"),
                                {{"T", "NAO_EXISTE"}}).IsNull());
}

TEST_F(QueryTest, SecondConnectionSeesTheSameDatabase) {
  Conn().ExecSQL("INSERT INTO TESTE (ID, NOME) VALUES (1, 'um')");
  // The insert ran outside an explicit transaction and is visible at once. The fixture's database
  // must be one that two connections can share, which a plain SQLite :memory: database is not.
  auto second = OpenSecondConnection();
  EXPECT_EQ(second->ExecScalar("SELECT NOME FROM TESTE WHERE ID = 1").AsString(), "um");
}

}  // namespace
