#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include "platform/db/DatabaseError.h"
#include "platform/db/detail/EngineError.h"
#include "platform/db/detail/Session.h"
#include "platform/db/detail/SociBackend.h"
#include "platform/db/detail/TcpProbe.h"
#include "platform/db/detail/Values.h"
#include "platform/rtl/Strings.h"

namespace db::detail {

namespace {

// Type OIDs of the PostgreSQL catalogue (stable across versions).
enum : Oid {
  kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23,
  kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701, kMoney = 790, kBpchar = 1042,
  kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184,
  kTimetz = 1266, kNumeric = 1700,
};

std::string TrimmedMessage(const char* text) { return rtl::Trim(text ? text : ""); }

[[noreturn]] void RaiseResult(PGresult* result, PGconn* conn) {
  std::string message = TrimmedMessage(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
  if (message.empty()) message = TrimmedMessage(PQerrorMessage(conn));
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string code = state ? state : "";
  if (result) PQclear(result);
  RaiseEngineError(TEngine::PostgreSQL, message, code, PQstatus(conn) == CONNECTION_BAD);
}

// A statement may rightly take long (a report, a row another station holds
// for up to the lock time-out), but a server that stopped answering (a cable
// pulled, a switch down, the server machine frozen) leaves the socket open
// and silent. After each stretch of silence the server is asked, on a new
// connection, whether it is still there; one that does not answer within
// the time-out is given up.
using Clock = std::chrono::steady_clock;
constexpr auto kSilenceBeforeCheck = std::chrono::seconds(5);
constexpr int kCheckTimeoutMs = 5000;

// A server that left a statement or a new connection waiting in vain is
// given a rest: for a while every connection to it (the business and the
// audit databases share one) only asks it briefly whether it answers again,
// and its statements fail at once when it does not. An operation that failed
// still runs a few statements (noting the failure, the function log), and
// each would otherwise wait the whole time-out again before the user reads
// why; a server that is back is used again at once.
constexpr auto kRest = std::chrono::seconds(10);
constexpr int kBriefCheckMs = 300;
// A failed connection that took this long was left waiting, not refused.
constexpr auto kConnectWaitedInVain = std::chrono::seconds(1);

struct TSilence {
  Clock::time_point since;
  TPeerAddress peer;  // where it was last reached; none when never
};
struct TSilentServers {
  std::mutex mutex;
  std::map<std::string, TSilence> servers;
};
TSilentServers& Silent() {
  static TSilentServers silent;
  return silent;
}

std::string ServerOf(const ConnectionParams& p) {
  return p.Host + ":" + std::to_string(p.Port == 0 ? kPostgreSQLDefaultPort : p.Port);
}

// `peer`: the address the server was reached at, when known.
void NoteSilent(const std::string& server, const TPeerAddress& peer = {}) {
  std::lock_guard lock(Silent().mutex);
  TSilence& silence = Silent().servers[server];
  silence.since = Clock::now();
  if (peer.length > 0) silence.peer = peer;
}

// Waits until the connection's socket is ready for `events`. False: the
// server no longer answers.
bool AwaitSocket(PGconn* conn, short events, Clock::time_point& nextCheck) {
  const int fd = PQsocket(conn);
  if (fd < 0) return true;  // closed: libpq says so
  for (;;) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextCheck - Clock::now()).count();
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::max<decltype(wait)>(wait, 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready != 0) return true;  // also an error of the socket: libpq reads it
    if (Clock::now() < nextCheck) continue;
    if (!PostgresAnswers(fd, kCheckTimeoutMs)) return false;
    nextCheck = Clock::now() + kSilenceBeforeCheck;
  }
}

// Whether a statement sent now writes on its own, so that an answer lost
// after it was sent leaves it unknown whether it took effect: a write outside
// a unit of work. One inside a unit of work is undone with it by a server
// that finds its client gone.
bool WritesOutsideUnitOfWork(PGconn* conn, const std::string& sql) {
  if (PQtransactionStatus(conn) != PQTRANS_IDLE) return false;
  const std::size_t start = sql.find_first_not_of(" \t\r\n(");
  return start == std::string::npos || !detail::SameName(sql.substr(start, 6), "SELECT");
}

// Ends a connection whose server no longer answers. The socket is shut, so
// that a server that comes back finds its client gone and undoes the open
// unit of work; a statement that takes effect alone (a COMMIT, a write
// outside a unit of work) that it had received before it stopped may still
// be carried out, and is told as unconfirmed.
[[noreturn]] void GiveUp(PGconn* conn, const std::string& server, bool takesEffectAlone) {
  NoteSilent(server, PeerOf(PQsocket(conn)));
  ::shutdown(PQsocket(conn), SHUT_RDWR);
  PQconsumeInput(conn);  // libpq finds the connection closed
  const std::string reason = "the server gave no answer for " +
                             std::to_string(std::chrono::seconds(kSilenceBeforeCheck).count()) +
                             " s and did not answer a new connection within " + std::to_string(kCheckTimeoutMs) +
                             " ms";
  if (takesEffectAlone) RaiseUnconfirmed(TEngine::PostgreSQL, reason);
  RaiseEngineError(TEngine::PostgreSQL, reason, "", true);
}

// The result of what a PQsend* call just sent on the connection to `server`
// (`sent`: its return), as PQexec gives it: the first error, otherwise the
// last result; null when nothing was sent (PQerrorMessage says why). Raises
// when the server is given up, and when the connection ended before the
// answer of a statement that takes effect alone (`takesEffectAlone`: a
// COMMIT, a write outside a unit of work) without the server saying why (a
// server that ends a session first tells so, and undoes its work).
PGresult* Await(PGconn* conn, const std::string& server, int sent, bool takesEffectAlone) {
  if (!sent) return nullptr;
  Clock::time_point nextCheck = Clock::now() + kSilenceBeforeCheck;
  while (PQflush(conn) == 1) {
    if (!AwaitSocket(conn, POLLOUT | POLLIN, nextCheck)) GiveUp(conn, server, takesEffectAlone);
    if (!PQconsumeInput(conn)) break;
  }
  PGresult* kept = nullptr;
  for (;;) {
    while (PQisBusy(conn) && PQstatus(conn) == CONNECTION_OK) {
      if (!AwaitSocket(conn, POLLIN, nextCheck)) {
        PQclear(kept);
        GiveUp(conn, server, takesEffectAlone);
      }
      if (!PQconsumeInput(conn)) break;
    }
    PGresult* next = PQgetResult(conn);
    if (!next) break;
    if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
      PQclear(next);
    } else {
      PQclear(kept);
      kept = next;
    }
  }
  if (takesEffectAlone && PQstatus(conn) == CONNECTION_BAD && !(kept && PQresultErrorField(kept, PG_DIAG_SQLSTATE))) {
    const std::string reason = TrimmedMessage(PQerrorMessage(conn));
    PQclear(kept);
    RaiseUnconfirmed(TEngine::PostgreSQL, reason);
  }
  return kept;
}

struct ResultHolder {
  PGresult* result;
  ~ResultHolder() {
    if (result) PQclear(result);
  }
};

std::string ConnInfoValue(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

TFieldDef ColumnType(PGresult* result, int column) {
  TFieldDef def;
  def.Name = PQfname(result, column);
  Oid type = PQftype(result, column);
  int mod = PQfmod(result, column);
  switch (type) {
    case kBool: def.DataType = TFieldType::Boolean; break;
    case kBytea: def.DataType = TFieldType::Blob; break;
    case kInt2: case kInt4: case kInt8: case kOid: def.DataType = TFieldType::Integer; break;
    case kFloat4: case kFloat8: def.DataType = TFieldType::Float; break;
    case kMoney: def.DataType = TFieldType::Currency; break;
    case kDate: def.DataType = TFieldType::Date; break;
    case kTime: case kTimetz: def.DataType = TFieldType::Time; break;
    case kTimestamp: case kTimestamptz: def.DataType = TFieldType::DateTime; break;
    case kNumeric:
      if (mod >= 4) {
        int precision = ((mod - 4) >> 16) & 0xffff, scale = (mod - 4) & 0xffff;
        def = TypeFromDeclaration("NUMERIC(" + std::to_string(precision) + "," + std::to_string(scale) + ")");
        def.Name = PQfname(result, column);
      } else {
        def.DataType = TFieldType::Float;
      }
      break;
    case kBpchar: case kVarchar:
      def.DataType = TFieldType::String;
      def.Size = mod >= 4 ? mod - 4 : 0;
      break;
    case kText:
      // A TEXT column is a memo; text computed by an expression is a plain string.
      def.DataType = PQftable(result, column) != InvalidOid ? TFieldType::Memo : TFieldType::String;
      break;
    case kChar: case kName:
    default: def.DataType = TFieldType::String; break;
  }
  return def;
}

rtl::Blob DecodeBytea(const char* text, int length) {
  rtl::Blob out;
  if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
    auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return 0;
    };
    out.reserve((length - 2) / 2);
    for (int i = 2; i + 1 < length; i += 2)
      out.push_back(static_cast<std::uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1])));
    return out;
  }
  std::size_t size = 0;
  unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
  if (raw) {
    out.assign(raw, raw + size);
    PQfreemem(raw);
  }
  return out;
}

// Parameter types: numbers, dates and booleans go typed; texts and untyped
// nulls go as "unknown" so the server gives them the type their place asks for.
Oid ParamType(const TParam& p) {
  const rtl::Variant& v = p.Value();
  switch (p.DataType()) {
    case TFieldType::Integer: {
      const std::int64_t* i = v.Get<std::int64_t>();
      return (i && (*i > INT32_MAX || *i < INT32_MIN)) ? kInt8 : kInt4;
    }
    case TFieldType::Float: return kFloat8;
    case TFieldType::Currency: return kNumeric;
    case TFieldType::Date: return kDate;
    case TFieldType::Time: return kTime;
    case TFieldType::DateTime: return kTimestamp;
    case TFieldType::Boolean: return kBool;
    case TFieldType::Blob: return kBytea;
    default: return 0;
  }
}

struct BoundParams {
  std::vector<Oid> types;
  std::vector<std::string> texts;
  std::vector<const char*> values;
  std::vector<int> lengths, formats;

  explicit BoundParams(const std::vector<const TParam*>& params) {
    std::size_t n = params.size();
    types.resize(n);
    texts.resize(n);
    values.resize(n);
    lengths.resize(n);
    formats.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const TParam& p = *params[i];
      types[i] = ParamType(p);
      if (p.IsNull()) {
        values[i] = nullptr;
        continue;
      }
      if (const rtl::Blob* b = p.Value().Get<rtl::Blob>()) {
        texts[i].assign(b->begin(), b->end());
        formats[i] = 1;  // bytes as they are
        types[i] = kBytea;
      } else {
        texts[i] = EngineText(p.Value(), p.DataType());
      }
      values[i] = texts[i].data();
      lengths[i] = static_cast<int>(texts[i].size());
    }
  }
};

class PostgresSession;

class PostgresStatement : public Statement {
public:
  PostgresStatement(PostgresSession& session, const ParsedSql& sql, bool keep);
  ~PostgresStatement() override;

  std::int64_t Execute(const std::vector<const TParam*>& params) override;
  ResultSet Query(const std::vector<const TParam*>& params,
                  const std::vector<TypeOverride>& overrides) override;
  std::unique_ptr<RowCursor> Read(const std::vector<const TParam*>& params,
                                  const std::vector<TypeOverride>& overrides) override;
  bool Released() const override { return session_ == nullptr; }
  void Release() { session_ = nullptr; }

private:
  PGconn* Conn() const;
  PGresult* Run(const std::vector<const TParam*>& params);
  PGresult* Deallocate(PGconn* conn) const;

  PostgresSession* session_;
  std::string text_;
  bool keep_;
  std::string name_;
  std::vector<Oid> preparedTypes_;
  bool prepared_ = false;
};

class PostgresSession : public Session {
public:
  explicit PostgresSession(const ConnectionParams& p) : server_(ServerOf(p)) {
    if (p.Database.empty()) throw EDatabaseError("Nome da base de dados não informado");
    std::string info = "dbname=" + ConnInfoValue(p.Database);
    if (!p.Host.empty()) info += " host=" + ConnInfoValue(p.Host);
    info += " port=" + std::to_string(p.Port == 0 ? kPostgreSQLDefaultPort : p.Port);
    if (!p.User.empty()) info += " user=" + ConnInfoValue(p.User);
    if (!p.Password.empty()) info += " password=" + ConnInfoValue(p.Password);
    info += " connect_timeout=" + std::to_string(p.ConnectTimeoutS > 0 ? p.ConnectTimeoutS : 10);
    // A network that stops carrying the connection (a cable pulled, a
    // switch down) ends it within seconds: an idle connection through
    // keepalives, one with data unacknowledged through the user time-out.
    info += " keepalives=1 keepalives_idle=5 keepalives_interval=2 keepalives_count=3 tcp_user_timeout=10000";
    if (!p.ServerCAFile.empty()) info += " sslmode=verify-full sslrootcert=" + ConnInfoValue(p.ServerCAFile);
    info += " application_name='TrumoADM' client_encoding='UTF8'";
    const Clock::time_point start = Clock::now();
    try {
      soci_.open(soci::postgresql, info);
    } catch (const soci::soci_error& e) {
      if (Clock::now() - start >= kConnectWaitedInVain) NoteSilent(server_);
      // libpq's reason, without SOCI's preamble.
      std::string message = e.get_error_message();
      const std::string preamble = "Cannot establish connection to the database.";
      if (message.rfind(preamble, 0) == 0) message = rtl::Trim(message.substr(preamble.size()));
      RaiseConnectFailure(message, p.Host, p.ServerCAFile);
    }
    conn_ = NativeHandle<soci::postgresql_session_backend>(soci_);
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // Statements are sent and their answers waited for by Await, so that a
    // server that stopped answering never holds the terminal.
    PQsetnonblocking(conn_, 1);
    Exec("SET DateStyle = 'ISO, YMD'");
    // A commit returns once it is on the server's disk: a server set to
    // synchronous_commit off would lose to a power cut commits the program
    // already reported. A stronger setting (waiting for standbys) stays.
    Exec("SELECT set_config('synchronous_commit', 'local', false) WHERE current_setting('synchronous_commit') = 'off'");
    // A row another station holds is waited for as long as SQLite waits for
    // another writer; then the statement fails (lock_not_available) instead
    // of leaving the terminal hanging for as long as the other holds it.
    if (p.BusyTimeoutMs > 0) Exec("SET lock_timeout = " + std::to_string(p.BusyTimeoutMs));
  }

  ~PostgresSession() override {
    std::lock_guard lock(mutex);
    for (PostgresStatement* s : std::vector<PostgresStatement*>(live_)) s->Release();
    live_.clear();
  }

  TEngine Engine() const override { return TEngine::PostgreSQL; }
  // Reads what the server sent since the last statement, without waiting: a
  // server that stopped or restarted meanwhile has closed the connection.
  bool Alive() const override {
    std::lock_guard lock(const_cast<PostgresSession*>(this)->mutex);
    // The server's farewell comes first and the closed socket after it: a
    // second read finds the end.
    for (int leitura = 0; leitura < 2 && PQstatus(conn_) == CONNECTION_OK; ++leitura) PQconsumeInput(conn_);
    return PQstatus(conn_) == CONNECTION_OK;
  }

  std::unique_ptr<Statement> Prepare(const ParsedSql& sql, bool keep) override {
    return std::make_unique<PostgresStatement>(*this, sql, keep);
  }

  void Exec(const std::string& sql) override {
    std::lock_guard lock(mutex);
    PGresult* result = Await(conn_, server_, PQsendQuery(conn_, sql.c_str()), sql == "COMMIT");
    ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) RaiseResult(result, conn_);
    PQclear(result);
  }

  bool InTransaction() const override {
    PGTransactionStatusType s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
  }
  void Begin() override { Exec("BEGIN"); }

  PGconn* Conn() const { return conn_; }
  const std::string& Server() const { return server_; }
  std::string NextName() { return "trumo_" + std::to_string(++counter_); }
  void Register(PostgresStatement* s) { live_.push_back(s); }
  void Unregister(PostgresStatement* s) { live_.erase(std::remove(live_.begin(), live_.end(), s), live_.end()); }

private:
  std::string server_;  // ServerOf its parameters
  soci::session soci_;
  PGconn* conn_ = nullptr;
  std::vector<PostgresStatement*> live_;
  std::uint64_t counter_ = 0;
};

PostgresStatement::PostgresStatement(PostgresSession& session, const ParsedSql& sql, bool keep)
    : session_(&session), text_(sql.text), keep_(keep) {
  std::lock_guard lock(session.mutex);
  session.Register(this);
}

PostgresStatement::~PostgresStatement() {
  if (!session_) return;
  std::lock_guard lock(session_->mutex);
  session_->Unregister(this);
  // A failed transaction refuses every statement until it ends; the
  // prepared statement then simply dies with the connection.
  if (prepared_ && PQtransactionStatus(session_->Conn()) != PQTRANS_INERROR) {
    try {
      PQclear(Deallocate(session_->Conn()));
    } catch (const EDatabaseError&) {
      // The server went away: the prepared statement went with it.
    }
  }
}

PGresult* PostgresStatement::Deallocate(PGconn* conn) const {
  return Await(conn, session_->Server(), PQsendQuery(conn, ("DEALLOCATE " + name_).c_str()), false);
}

PGconn* PostgresStatement::Conn() const {
  if (!session_) throw EDatabaseError("A conexão deste comando foi fechada");
  return session_->Conn();
}

PGresult* PostgresStatement::Run(const std::vector<const TParam*>& params) {
  PGconn* conn = Conn();
  BoundParams bound(params);
  int n = static_cast<int>(params.size());
  const bool writesAlone = WritesOutsideUnitOfWork(conn, text_);
  PGresult* result;
  if (!keep_) {
    result = Await(conn, session_->Server(),
                   PQsendQueryParams(conn, text_.c_str(), n, bound.types.data(), bound.values.data(),
                                     bound.lengths.data(), bound.formats.data(), 0),
                   writesAlone);
  } else {
    if (!prepared_ || bound.types != preparedTypes_) {
      if (prepared_) PQclear(Deallocate(conn));
      prepared_ = false;
      name_ = session_->NextName();
      PGresult* p = Await(conn, session_->Server(), PQsendPrepare(conn, name_.c_str(), text_.c_str(), n, bound.types.data()), false);
      if (PQresultStatus(p) != PGRES_COMMAND_OK) RaiseResult(p, conn);
      PQclear(p);
      prepared_ = true;
      preparedTypes_ = bound.types;
    }
    result = Await(conn, session_->Server(),
                   PQsendQueryPrepared(conn, name_.c_str(), n, bound.values.data(), bound.lengths.data(),
                                       bound.formats.data(), 0),
                   writesAlone);
  }
  ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) RaiseResult(result, conn);
  return result;
}

std::int64_t PostgresStatement::Execute(const std::vector<const TParam*>& params) {
  Conn();
  std::lock_guard lock(session_->mutex);
  ResultHolder holder{Run(params)};
  if (PQresultStatus(holder.result) == PGRES_TUPLES_OK && std::strncmp(PQcmdStatus(holder.result), "SELECT", 6) == 0)
    return 0;
  const char* tuples = PQcmdTuples(holder.result);
  return tuples && *tuples ? ParseInteger(tuples).value_or(0) : 0;
}

// The result's columns: names and the types they are read as.
std::vector<TFieldDef> ResultColumns(PGresult* result, const std::vector<TypeOverride>& overrides) {
  const int count = PQnfields(result);
  std::vector<TFieldDef> columns;
  columns.reserve(count);
  for (int c = 0; c < count; ++c) columns.push_back(ColumnType(result, c));
  NormaliseColumnNames(columns);
  for (const TypeOverride& o : overrides)
    for (auto& column : columns)
      if (column.Name == o.name) {
        column.DataType = o.type;
        column.Size = o.size;
      }
  return columns;
}

// Row r of the result into cells, each column by its type.
void ReadRow(PGresult* result, int r, ResultSet& out, Cell* row) {
  const int count = static_cast<int>(out.columns.size());
  for (int c = 0; c < count; ++c) {
    Cell& cell = row[c];
    if (PQgetisnull(result, r, c)) {
      out.SetNull(cell);
      continue;
    }
    const char* text = PQgetvalue(result, r, c);
    int length = PQgetlength(result, r, c);
    const TFieldDef& def = out.columns[c];
    if (PQftype(result, c) == kBytea) {
      const rtl::Blob bytes = DecodeBytea(text, length);
      const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (def.DataType == TFieldType::Blob) out.SetBlob(cell, view);
      else out.SetText(cell, view);
      continue;
    }
    std::string_view view(text, static_cast<std::size_t>(length));
    if (def.DataType == TFieldType::String || def.DataType == TFieldType::Memo ||
        def.DataType == TFieldType::Unknown) {
      out.SetText(cell, view);
      continue;
    }
    auto read = FromEngineText(view, def.DataType);
    if (!read)
      throw EDatabaseError("Valor '" + std::string(view.substr(0, 60)) + "' da coluna " + def.Name +
                           " não é do tipo " + std::string(FieldTypeName(def.DataType)));
    out.SetValue(cell, *read);
  }
}

ResultSet PostgresStatement::Query(const std::vector<const TParam*>& params,
                                   const std::vector<TypeOverride>& overrides) {
  Conn();
  std::lock_guard lock(session_->mutex);
  ResultHolder holder{Run(params)};
  PGresult* result = holder.result;
  ResultSet out;
  out.columns = ResultColumns(result, overrides);
  const int rows = PQntuples(result);
  for (int r = 0; r < rows; ++r) ReadRow(result, r, out, out.NewRow());
  return out;
}

// The server sends the whole result at once; the cursor converts one of its
// rows at a time, so the rows are held only in the engine's own form.
class PostgresCursor : public RowCursor {
public:
  PostgresCursor(const PostgresStatement& statement, PGresult* result, std::vector<TFieldDef> columns)
      : RowCursor(std::move(columns)), statement_(statement), holder_{result}, rows_(PQntuples(result)) {}

  bool Next() override {
    if (next_ >= rows_) return false;
    if (statement_.Released()) throw EDatabaseError("A conexão deste comando foi fechada");
    row_.arena->Clear();
    const int r = next_++;
    ReadRow(holder_.result, r, row_, cells_.data());
    return true;
  }

private:
  const PostgresStatement& statement_;
  ResultHolder holder_;
  int rows_, next_ = 0;
};

std::unique_ptr<RowCursor> PostgresStatement::Read(const std::vector<const TParam*>& params,
                                                   const std::vector<TypeOverride>& overrides) {
  Conn();
  std::lock_guard lock(session_->mutex);
  ResultHolder holder{Run(params)};
  std::vector<TFieldDef> columns = ResultColumns(holder.result, overrides);
  auto cursor = std::make_unique<PostgresCursor>(*this, holder.result, std::move(columns));
  holder.result = nullptr;  // the cursor's now
  return cursor;
}

}  // namespace

std::unique_ptr<Session> OpenPostgres(const ConnectionParams& params) {
  return std::make_unique<PostgresSession>(params);
}

void RefuseWhileSilent(const ConnectionParams& params) {
  const std::string server = ServerOf(params);
  TSilence silence;
  {
    std::lock_guard lock(Silent().mutex);
    const auto found = Silent().servers.find(server);
    if (found == Silent().servers.end()) return;
    silence = found->second;
  }
  if (Clock::now() - silence.since >= kRest) return;  // asked as any other
  if (PostgresAnswersAt(silence.peer, kBriefCheckMs)) {
    std::lock_guard lock(Silent().mutex);
    const auto found = Silent().servers.find(server);
    if (found != Silent().servers.end() && found->second.since == silence.since) Silent().servers.erase(found);
    return;
  }
  RaiseEngineError(TEngine::PostgreSQL,
                   "the server left the terminal waiting in vain a moment ago and did not answer within " +
                       std::to_string(kBriefCheckMs) + " ms now",
                   "", true);
}

}  // namespace db::detail
