// Reading one table of 100,000 rows: through TQuery (fetch into memory, then
// walk the rows reading every field) and through the raw SQLite C API on the
// same file (step and read every column).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/TestSupport.h"

namespace {

constexpr int kRows = 100000;
constexpr const char* kSelect = "SELECT ID, NOME, VALOR, QTD, DATA FROM ITENS";

// One database file for the whole run, filled once.
const std::string& DatabaseFile() {
  static testing_support::TempDir folder;
  static const std::string file = [] {
    std::string path = folder.File("bench.db");
    db::ConnectionParams params;
    params.Database = path;
    db::TConnection conn(params);
    conn.Open();
    conn.ExecSQL("CREATE TABLE ITENS (ID INTEGER PRIMARY KEY, NOME VARCHAR(60), VALOR NUMERIC(18,4), "
                 "QTD DOUBLE PRECISION, DATA DATE)");
    db::TTransaction t(conn);
    db::TQuery insert(conn, "insert");
    insert.SetSQL("INSERT INTO ITENS (ID, NOME, VALOR, QTD, DATA) VALUES (:ID, :NOME, :VALOR, :QTD, :DATA)");
    insert.Prepare();
    for (int i = 1; i <= kRows; ++i) {
      insert.ParamByName("ID").SetAsInteger(i);
      insert.ParamByName("NOME").SetAsString("PRODUTO NUMERO " + std::to_string(i));
      insert.ParamByName("VALOR").SetAsCurrency(rtl::Currency::FromScaled(i * 137));
      insert.ParamByName("QTD").SetAsFloat(i / 3.0);
      insert.ParamByName("DATA").SetAsDate(rtl::TDateTime::EncodeDate(2024, 1, 1) + i % 365);
      insert.ExecSQL();
    }
    t.Commit();
    return path;
  }();
  return file;
}

void BM_TQuery(benchmark::State& state) {
  db::ConnectionParams params;
  params.Database = DatabaseFile();
  db::TConnection conn(params);
  conn.Open();
  db::TQuery q(conn, "sqlItens");
  q.SetSQL(kSelect);
  for (auto _ : state) {
    q.Open();
    db::TField& id = q.FieldByName("ID");
    db::TField& nome = q.FieldByName("NOME");
    db::TField& valor = q.FieldByName("VALOR");
    db::TField& qtd = q.FieldByName("QTD");
    db::TField& data = q.FieldByName("DATA");
    std::int64_t sum = 0;
    for (q.First(); !q.Eof(); q.Next()) {
      sum += id.AsInteger() + static_cast<std::int64_t>(nome.AsString().size()) + valor.AsCurrency().Scaled() +
             static_cast<std::int64_t>(qtd.AsFloat()) + static_cast<std::int64_t>(data.AsDateTime().Value());
    }
    benchmark::DoNotOptimize(sum);
    q.Close();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TQuery)->Unit(benchmark::kMillisecond);

void BM_RawSqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(DatabaseFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
    std::int64_t sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* nome = sqlite3_column_text(stmt, 1);
      const unsigned char* data = sqlite3_column_text(stmt, 4);
      sum += sqlite3_column_int64(stmt, 0) + sqlite3_column_bytes(stmt, 1) +
             static_cast<std::int64_t>(sqlite3_column_double(stmt, 2) * 10000) +
             static_cast<std::int64_t>(sqlite3_column_double(stmt, 3)) + (nome ? nome[0] : 0) + (data ? data[9] : 0);
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

}  // namespace
