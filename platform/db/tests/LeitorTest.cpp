// The forward-only reader on the engine of the run: the same values, types
// and conversions as a query's fields, parameters, and its failures.
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/DatabaseError.h"
#include "platform/db/Leitor.h"
#include "platform/db/Query.h"
#include "tests/db/DatabaseTest.h"

using db::TFieldType;
using db::TLeitor;
using db::TQuery;
using rtl::Currency;
using rtl::TDateTime;
using rtl::Variant;

namespace {

// Fills a four-row table, then reads it through TLeitor and checks the outcome against literal
// values or against a TQuery running the same SQL. SetUp runs the base fixture first, since the
// table is created on its connection, and the expected numbers in the tests derive from the row
// formulas there. A reader takes its SQL, then parameters or column types, then Open, and has a
// row to read only after Next returns true. The remaining tests cover reopening, failures, and
// writes or a closed connection in the middle of a read.
class LeitorTest : public db::fixture::DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Conn().ExecSQL(
        "CREATE TABLE TESTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), OBS TEXT, "
        "VALOR NUMERIC(18,4), PRECO NUMERIC(15,2), QTD DOUBLE PRECISION, DATA DATE, MOMENTO TIMESTAMP, "
        "ATIVO BOOLEAN, CODIGO VARCHAR(10), FOTO " + Conn().SQLDialect().TypeName(TFieldType::Blob) + ")");
    TQuery ins(Conn(), "ins");
    ins.SetSQL("INSERT INTO TESTE (ID, NOME, OBS, VALOR, PRECO, QTD, DATA, MOMENTO, ATIVO, CODIGO, FOTO) VALUES "
               "(:ID, :NOME, :OBS, :VALOR, :PRECO, :QTD, :DATA, :MOMENTO, :ATIVO, :CODIGO, :FOTO)");
    for (int id = 1; id <= 3; ++id) {
      ins.ParamByName("ID").SetAsInteger(id);
      ins.ParamByName("NOME").SetAsString(id == 2 ? kLongo : "N" + std::to_string(id));
      ins.ParamByName("OBS").SetAsString("linha " + std::to_string(id));
      ins.ParamByName("VALOR").SetAsCurrency(Currency::FromScaled(123456789 * id));
      ins.ParamByName("PRECO").SetAsCurrency(Currency::FromScaled(10050 * id));  // 1.005 .. 3.015
      ins.ParamByName("QTD").SetAsFloat(id / 4.0);
      // Counts from 27 February of a leap year, so rows 1 to 3 hold 28 February, 29 February and 1
      // March.
      ins.ParamByName("DATA").SetAsDate(TDateTime::EncodeDate(2024, 2, 27) + id);
      ins.ParamByName("MOMENTO").SetAsDateTime(TDateTime::EncodeDateTime(2024, 3, id, 13, 45, 10, 0));
      ins.ParamByName("ATIVO").SetAsBoolean(id != 2);
      // Rows 1 and 2 hold "10" and "20", which read as integers; row 3 holds text that reads as a
      // date but not as an integer. The tests that set a column's type depend on this mix.
      ins.ParamByName("CODIGO").SetAsString(id == 3 ? "2024-05-06" : std::to_string(id * 10));
      // The zero in the middle would cut the value short if it were handled as a C string, and 255
      // is never a valid UTF-8 byte.
      ins.ParamByName("FOTO").SetAsBlob({static_cast<std::uint8_t>(id), 0, 255});
      ins.ExecSQL();
    }
    Conn().ExecSQL("INSERT INTO TESTE (ID) VALUES (4)");  // every other column null
  }

  // 57 characters, so it fits VARCHAR(60); the accented letters take more than one byte each in
  // UTF-8.
  static constexpr const char* kLongo = "UM NOME BEM MAIS LONGO QUE QUINZE LETRAS, ACENTUADO: AÇÃO";
};

// What a getter gives, or that it failed.
template <class F>
std::string Leitura(F&& getter) {
  try {
    // Turning every result into text lets one helper serve getters of different types, and lets a
    // failure be compared like a value. Only database errors are caught; another exception still
    // fails the test.
    return Variant(getter()).AsString();
  } catch (const db::EDatabaseError&) {
    return "<erro>";
  }
}

// Every getter of every column of every row of `sql` reads as the query's
// fields read it. A column without a declared type (an expression on
// SQLite), which the query types after all its rows, gives each value as
// stored: the same value, perhaps of another number type.
void LeComoAConsulta(db::TConnection& conn, const std::string& sql) {
  TQuery q(conn, "sqlConsulta");
  q.SetSQL(sql);
  q.Open();
  TLeitor l(conn, "sqlLeitor");
  l.SetSQL(sql);
  l.Open();
  // A failed ASSERT returns from this helper only, so the calling test goes on to its next
  // statement.
  ASSERT_EQ(l.FieldCount(), q.FieldCount());
  const auto semTipo = [&l](int c) { return l.Column(c).DataType == TFieldType::Unknown; };
  for (int c = 0; c < q.FieldCount(); ++c) {
    EXPECT_EQ(l.Column(c).Name, q.Fields(c).FieldName());
    if (semTipo(c)) {
      EXPECT_EQ(conn.Engine(), db::TEngine::SQLite) << l.Column(c).Name;
      continue;
    }
    EXPECT_EQ(l.Column(c).DataType, q.Fields(c).DataType()) << l.Column(c).Name;
    EXPECT_EQ(l.Column(c).Size, q.Fields(c).Size()) << l.Column(c).Name;
  }
  int linhas = 0;
  // Query and reader advance in lockstep, so the SQL passed in needs an ORDER BY that fixes the
  // row order; otherwise two runs could pair different rows.
  for (q.First(); !q.Eof(); q.Next()) {
    ASSERT_TRUE(l.Next());
    ++linhas;
    for (int c = 0; c < q.FieldCount(); ++c) {
      const db::TField& f = q.Fields(c);
      const std::string onde = f.FieldName() + " da linha " + std::to_string(linhas);
      if (semTipo(c)) {
        EXPECT_EQ(l.Value(c).AsString(), f.Value().AsString()) << onde;
      } else {
        // The type is checked apart from the value, so that an equal number held in another type
        // does not pass.
        EXPECT_EQ(l.Value(c), f.Value()) << onde;
        EXPECT_EQ(l.Value(c).Type(), f.Value().Type()) << onde;
      }
      EXPECT_EQ(l.IsNull(c), f.IsNull()) << onde;
      EXPECT_EQ(l.AsString(c), f.AsString()) << onde;
      EXPECT_EQ(l.AsText(c), f.AsString()) << onde;
      // A getter may fail on both sides: "N1" in NOME has no integer, and the check then holds
      // because both give the same error mark.
      EXPECT_EQ(Leitura([&] { return static_cast<long long>(l.AsInteger(c)); }),
                Leitura([&] { return static_cast<long long>(f.AsInteger()); })) << onde;
      EXPECT_EQ(Leitura([&] { return l.AsFloat(c); }), Leitura([&] { return f.AsFloat(); })) << onde;
      EXPECT_EQ(Leitura([&] { return l.AsCurrency(c); }), Leitura([&] { return f.AsCurrency(); })) << onde;
      EXPECT_EQ(Leitura([&] { return l.AsDateTime(c); }), Leitura([&] { return f.AsDateTime(); })) << onde;
      EXPECT_EQ(Leitura([&] { return l.AsBoolean(c); }), Leitura([&] { return f.AsBoolean(); })) << onde;
      EXPECT_EQ(l.AsBlob(c), f.AsBlob()) << onde;
    }
  }
  // Without this, an empty result would pass with no value compared.
  EXPECT_GT(linhas, 0);
  EXPECT_FALSE(l.Next());
  EXPECT_FALSE(l.Active()) << "the last Next closes the reader";
}

TEST_F(LeitorTest, EveryColumnReadsAsTheQueryFieldsReadIt) {
  LeComoAConsulta(Conn(), "SELECT * FROM TESTE ORDER BY ID");
  // Expressions, repeated names, constants.
  LeComoAConsulta(Conn(), "SELECT ID, ID, NOME || '-' AS JUNTO, VALOR * 2 AS DOBRO, CAST(QTD AS INTEGER) AS Q, "
                          "COALESCE(PRECO, 0) AS PRECO0, 'x' AS FIXO FROM TESTE ORDER BY ID DESC");
}

TEST_F(LeitorTest, TypesNullsMoneyAndDatesAsTheFieldsGiveThem) {
  TLeitor l(Conn(), "sqlTeste");
  l.SetSQL("SELECT ID, NOME, VALOR, PRECO, QTD, DATA, MOMENTO, ATIVO, FOTO FROM TESTE ORDER BY ID");
  l.Open();
  // Names are found whatever their case: "nome" and "VALOR" must both resolve.
  const int nome = l.FieldIndex("nome"), valor = l.FieldIndex("VALOR"), preco = l.FieldIndex("PRECO");
  const int data = l.FieldIndex("DATA"), momento = l.FieldIndex("MOMENTO"), ativo = l.FieldIndex("ATIVO");
  EXPECT_EQ(l.Column(valor).DataType, TFieldType::Currency);
  EXPECT_EQ(l.Column(data).DataType, TFieldType::Date);
  EXPECT_EQ(l.Column(momento).DataType, TFieldType::DateTime);
  EXPECT_EQ(l.Column(nome).DataType, TFieldType::String);
  EXPECT_EQ(l.Column(nome).Size, 60);
  ASSERT_TRUE(l.Next());
  ASSERT_TRUE(l.Next());
  EXPECT_EQ(l.AsInteger(0), 2);
  EXPECT_EQ(l.AsString(nome), kLongo);
  // Row 2 holds 123456789 * 2 = 246913578 ten-thousandths, that is 24691.3578, with all four
  // decimals kept.
  EXPECT_EQ(l.AsCurrency(valor), Currency::FromScaled(246913578));
  EXPECT_EQ(l.Value(valor), Variant(Currency::FromScaled(246913578)));
  // 10050 * 2 = 20100 is 2.01, exact in a column of two decimals; rows 1 and 3, with 1.005 and
  // 3.015, would depend on rounding.
  EXPECT_EQ(l.AsCurrency(preco), Currency::FromScaled(20100));
  EXPECT_DOUBLE_EQ(l.AsFloat(l.FieldIndex("QTD")), 0.5);
  EXPECT_EQ(l.AsDateTime(data), TDateTime::EncodeDate(2024, 2, 29));
  EXPECT_EQ(l.AsString(data), "29/02/2024");
  EXPECT_EQ(l.AsDateTime(momento), TDateTime::EncodeDateTime(2024, 3, 2, 13, 45, 10, 0));
  EXPECT_FALSE(l.AsBoolean(ativo));
  EXPECT_EQ(l.AsBlob(l.FieldIndex("FOTO")), (rtl::Blob{2, 0, 255}));
  ASSERT_TRUE(l.Next());
  ASSERT_TRUE(l.Next());
  // Starts at 1 because ID, the key, is the one column that is not null in row 4.
  for (int c = 1; c < l.FieldCount(); ++c) {
    EXPECT_TRUE(l.IsNull(c)) << l.Column(c).Name;
    EXPECT_TRUE(l.Value(c).IsNull()) << l.Column(c).Name;
  }
  // Null reads as 0, "", false and date 0.
  EXPECT_EQ(l.AsString(nome), "");
  EXPECT_EQ(l.AsCurrency(valor), Currency());
  EXPECT_EQ(l.AsDateTime(data), TDateTime());
  EXPECT_FALSE(l.AsBoolean(ativo));
  EXPECT_TRUE(l.AsBlob(l.FieldIndex("FOTO")).empty());
  EXPECT_FALSE(l.Next());
}

TEST_F(LeitorTest, ParametersBindAsValuesAndKeepTheirValuesAcrossRuns) {
  TLeitor l(Conn(), "sqlTeste");
  l.SetSQL("SELECT ID FROM TESTE WHERE DATA >= :D1 AND NOME <> :NOME ORDER BY ID");
  l.ParamByName("D1").SetAsDate(TDateTime::EncodeDate(2024, 2, 29));
  // The quote would end a literal if the value were pasted into the SQL; bound, it is just a name
  // that no row has.
  l.ParamByName("NOME").SetAsString("x'; DROP TABLE TESTE; --");
  const auto ids = [&l] {
    std::vector<std::int64_t> out;
    l.Open();
    while (l.Next()) out.push_back(l.AsInteger(0));
    return out;
  };
  // Row 1 is a day too early, and row 4 drops out because a comparison with null is not true.
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{2, 3}));
  l.ParamByName("NOME").SetAsString("N3");
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{2}));
  // A new text with the same names keeps the values.
  l.SetSQL("SELECT ID FROM TESTE WHERE DATA >= :D1 AND NOME = :NOME");
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{3}));
  // Open again runs the statement from its start.
  l.Open();
  ASSERT_TRUE(l.Next());
  // Only row 3 matches and it has been read already, so the next read succeeds only if Open went
  // back to the start.
  l.Open();
  ASSERT_TRUE(l.Next());
  EXPECT_EQ(l.AsInteger(0), 3);
  EXPECT_FALSE(l.Next());
}

TEST_F(LeitorTest, SetFieldTypeReadsAColumnAsTheCallerSays) {
  TLeitor l(Conn(), "sqlTeste");
  l.SetSQL("SELECT CODIGO, ID FROM TESTE WHERE ID = 3");
  l.SetFieldType("codigo", TFieldType::Date);
  l.SetFieldType("ID", TFieldType::Float);
  l.Open();
  ASSERT_TRUE(l.Next());
  EXPECT_EQ(l.Column(0).DataType, TFieldType::Date);
  EXPECT_EQ(l.Value(0), Variant(TDateTime::EncodeDate(2024, 5, 6)));
  EXPECT_EQ(l.Value(1), Variant(3.0));
}

TEST_F(LeitorTest, FailuresNameTheirCauseAndCloseTheReader) {
  TLeitor l(Conn(), "sqlTeste");
  EXPECT_THROW(l.Open(), db::EDatabaseError) << "no statement";
  EXPECT_THROW(l.Next(), db::EDatabaseError) << "closed";
  l.SetSQL("SELECT NADA FROM TESTE");
  try {
    l.Open();
    FAIL();
  } catch (const db::EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("NADA"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(l.Active());
  l.SetSQL("SELECT ID, NOME FROM TESTE ORDER BY ID");
  l.Open();
  // Open does not stand on the first row; the first Next does.
  EXPECT_THROW(l.AsInteger(0), db::EDatabaseError) << "no row read yet";
  try {
    l.FieldIndex("SOBRENOME");
    FAIL();
  } catch (const db::EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("SOBRENOME"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("sqlTeste"), std::string::npos);
  }
  // The failed getter and the failed name lookup left the reader open, so it can still advance.
  ASSERT_TRUE(l.Next());
  EXPECT_THROW(l.AsInteger(2), db::EDatabaseError) << "no such column";
  try {
    l.AsInteger(1);  // "N1"
    FAIL();
  } catch (const db::EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("NOME"), std::string::npos) << e.what();
  }
  // A value that is not of its column's type fails the read and closes the reader.
  l.SetSQL("SELECT CODIGO FROM TESTE ORDER BY ID");
  l.SetFieldType("CODIGO", TFieldType::Integer);
  l.Open();
  ASSERT_TRUE(l.Next());
  EXPECT_EQ(l.AsInteger(0), 10);
  ASSERT_TRUE(l.Next());
  // Here the value fails as its row is fetched, in Next; the "N1" above failed only when the
  // getter converted it, because its column was still text.
  EXPECT_THROW(l.Next(), db::EDatabaseError) << "2024-05-06 is no integer";
  EXPECT_FALSE(l.Active());
}

TEST_F(LeitorTest, OtherStatementsRunWhileItReadsAndAClosedConnectionStopsIt) {
  TLeitor l(Conn(), "sqlTeste");
  l.SetSQL("SELECT ID FROM TESTE ORDER BY ID");
  l.Open();
  std::int64_t soma = 0;
  while (l.Next()) {
    soma += l.AsInteger(0);
    // Writes to the very row being read, on the same connection; OBS is not in the ORDER BY, so
    // the reading order is unaffected.
    Conn().ExecSQL("UPDATE TESTE SET OBS = 'lida' WHERE ID = :ID", {{"ID", l.AsInteger(0)}});
  }
  // 1 + 2 + 3 + 4: no row was skipped or read twice despite the updates.
  EXPECT_EQ(soma, 10);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TESTE WHERE OBS = 'lida'").AsInteger(), 4);
  l.Open();
  ASSERT_TRUE(l.Next());
  Conn().Close();
  // Losing the connection must raise an error, since a false here would look like the normal end
  // of the rows.
  EXPECT_THROW(l.Next(), db::EDatabaseError);
  EXPECT_FALSE(l.Active());
  Conn().Open();
}

}  // namespace
