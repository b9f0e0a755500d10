// Reading one table of 100,000 rows: through TQuery (fetch into memory, then
// walk the rows reading every field) and through the raw SQLite C API on the
// same file (step and read every column). BM_TQueryOverRaw runs the two in
// turn and reports the ratio of their CPU times (goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>

#include <memory>
#include <string>

#include "bench/ThreadCpuTime.h"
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
  // The static initialiser runs on the first call only, so the table is filled once and later
  // calls return the same path. The static folder is declared first and therefore outlives the
  // path string.
  static const std::string file = [] {
    std::string path = folder.File("bench.db");
    db::ConnectionParams params;
    params.Database = path;
    db::TConnection conn(params);
    conn.Open();
    conn.ExecSQL("CREATE TABLE ITENS (ID INTEGER PRIMARY KEY, NOME VARCHAR(60), VALOR NUMERIC(18,4), "
                 "QTD DOUBLE PRECISION, DATA DATE)");
    // One transaction spans all the inserts; outside one, SQLite would commit after each row.
    db::TTransaction t(conn);
    db::TQuery insert(conn, "insert");
    insert.SetSQL("INSERT INTO ITENS (ID, NOME, VALOR, QTD, DATA) VALUES (:ID, :NOME, :VALOR, :QTD, :DATA)");
    insert.Prepare();
    for (int i = 1; i <= kRows; ++i) {
      insert.ParamByName("ID").SetAsInteger(i);
      insert.ParamByName("NOME").SetAsString("PRODUTO NUMERO " + std::to_string(i));
      insert.ParamByName("VALOR").SetAsCurrency(rtl::Currency::FromScaled(i * 137));
      insert.ParamByName("QTD").SetAsFloat(i / 3.0);
      // The offset runs from 0 to 364 days, so dates stay within 2024: row 364 gets 30 December
      // and row 365 is back at 1 January.
      insert.ParamByName("DATA").SetAsDate(rtl::TDateTime::EncodeDate(2024, 1, 1) + i % 365);
      insert.ExecSQL();
    }
    t.Commit();
    return path;
  }();
  return file;
}

std::int64_t ReadThroughTQuery(db::TQuery& q) {
  q.Open();
  // Fields are looked up by name once per pass, so the row loop pays only for reading values.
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
  q.Close();
  return sum;
}

std::int64_t ReadThroughSqlite(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  // Preparing and finalising happen inside each pass, so compiling the statement counts in the raw
  // time.
  sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
  std::int64_t sum = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* nome = sqlite3_column_text(stmt, 1);
    const unsigned char* data = sqlite3_column_text(stmt, 4);
    // The sum only forces every column to be read; its terms differ from those in
    // ReadThroughTQuery, so the two totals are not comparable. Text pointers are null for an SQL
    // NULL, hence the tests, and hold only until the next step. The factor 10000 matches the four
    // decimals of VALOR.
    sum += sqlite3_column_int64(stmt, 0) + sqlite3_column_bytes(stmt, 1) +
           static_cast<std::int64_t>(sqlite3_column_double(stmt, 2) * 10000) +
           static_cast<std::int64_t>(sqlite3_column_double(stmt, 3)) + (nome ? nome[0] : 0) + (data ? data[9] : 0);
  }
  sqlite3_finalize(stmt);
  return sum;
}

// Holds both ways into the same file. Params() calls DatabaseFile(), so the table exists before
// either handle opens it, and building a Reader ahead of the loop keeps the filling out of the
// measure. conn must stay declared before q, which is constructed on it and destroyed first.
struct Reader {
  Reader() : conn(Params()), q(conn, "sqlItens") {
    conn.Open();
    q.SetSQL(kSelect);
    sqlite3_open_v2(DatabaseFile().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  }
  ~Reader() { sqlite3_close(raw); }
  static db::ConnectionParams Params() {
    db::ConnectionParams params;
    params.Database = DatabaseFile();
    return params;
  }
  db::TConnection conn;
  db::TQuery q;
  sqlite3* raw = nullptr;
};

void BM_TQuery(benchmark::State& state) {
  Reader r;
  for (auto _ : state) benchmark::DoNotOptimize(ReadThroughTQuery(r.q));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TQuery)->Unit(benchmark::kMillisecond);

void BM_RawSqlite(benchmark::State& state) {
  Reader r;
  for (auto _ : state) benchmark::DoNotOptimize(ReadThroughSqlite(r.raw));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

// Both readers in turn, each pass timed on this thread's CPU clock, so that
// the load of the machine weighs on both alike.
void BM_TQueryOverRaw(benchmark::State& state) {
  Reader r;
  double tquery = 0, raw = 0;
  for (auto _ : state) {
    double start = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(ReadThroughTQuery(r.q));
    // One clock reading ends the TQuery pass and starts the raw one.
    const double middle = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(ReadThroughSqlite(r.raw));
    raw += bench::ThreadCpuSeconds() - middle;
    tquery += middle - start;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["tquery_ms"] = tquery / n * 1e3;
  state.counters["sqlite_ms"] = raw / n * 1e3;
  // Ratio of the accumulated times, so the iteration count cancels out: 90 ms against 60 ms gives
  // 1.5. Zero stands for no raw time measured.
  state.counters["ratio"] = raw > 0 ? tquery / raw : 0;
}
BENCHMARK(BM_TQueryOverRaw)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
