/*
 * Holds one session to SQLite or PostgreSQL and runs statements and transactions on it. A
 * statement gets its session from Session(), has its named parameters put in positional order, and
 * is then prepared and run. With PostgreSQL, Session() may replace a dead session by a new one,
 * but not while transactionOpen_ is set or sessionLocks_ is above zero. transactionOpen_ is this
 * object's own record of a transaction, which outlives the loss of the session.
 */
#include "platform/db/Connection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/detail/Session.h"

namespace db {

namespace {

// One entry per name in sql.names, in that order, so a name listed twice gives two entries. These
// are pointers, not copies: params must stay alive until the statement has run.
std::vector<const TParam*> Positional(const detail::ParsedSql& sql, const TParams& params) {
  std::vector<const TParam*> out;
  out.reserve(sql.names.size());
  for (const std::string& name : sql.names) out.push_back(&params.ParamByName(name));
  return out;
}

}  // namespace

TConnection::TConnection() : dialect_(TEngine::SQLite) {}

TConnection::TConnection(ConnectionParams params)
    : params_(std::move(params)), dialect_(params_.Engine) {}

TConnection::~TConnection() = default;

void TConnection::SetParams(ConnectionParams params) {
  // The open session belongs to the old parameters, and the dialect must match its engine.
  if (session_) throw EDatabaseError("Feche a conexão antes de mudar os parâmetros");
  params_ = std::move(params);
  dialect_ = Dialect(params_.Engine);
}

void TConnection::Open() {
  // A live session is kept, so a second Open does not disturb a transaction in progress.
  if (session_ && session_->Alive()) return;
  session_.reset();  // a session the server dropped is opened anew
  transactionOpen_ = false;
  session_ = params_.Engine == TEngine::SQLite ? detail::OpenSqlite(params_)
                                               : detail::OpenPostgres(params_);
}

void TConnection::Close() {
  session_.reset();
  // Sessions replaced in Session() are kept until here, so references to them remain valid in the
  // meantime.
  dropped_.clear();
  transactionOpen_ = false;
}

bool TConnection::Connected() const { return session_ && session_->Alive(); }

detail::Session& TConnection::Session() {
  if (!session_) throw EDatabaseError("Conexão com a base de dados fechada");
  if (params_.Engine != TEngine::PostgreSQL) return *session_;
  detail::RefuseWhileSilent(params_);
  // Reconnecting inside a transaction would run its remaining statements without the earlier ones,
  // which the server has discarded. The dead session is returned instead, and the caller gets the
  // error.
  if (!session_->Alive() && !transactionOpen_ && sessionLocks_ == 0) {
    try {
      std::unique_ptr<detail::Session> nova = detail::OpenPostgres(params_);
      // Reached only once the new session is open: if opening throws, session_ still holds the old
      // one and is never null at the return.
      dropped_.push_back(std::move(session_));
      session_ = std::move(nova);
    } catch (const EDatabaseError&) {
      // Still away: the dropped session answers that the connection was lost.
    }
  }
  return *session_;
}

TConnection& TConnection::StatementConnection() {
  // Called for its effects: it throws when the connection is closed and replaces a dropped session
  // where that is allowed.
  Session();
  return *this;
}

void TConnection::StartTransaction() {
  detail::Session& s = Session();
  // Held across the check and Begin, so another thread taking the same mutex cannot start a
  // transaction between them.
  std::lock_guard lock(s.mutex);
  if (s.InTransaction()) throw EDatabaseError("Já existe uma transação aberta nesta conexão");
  s.Begin();
  s.savepoints = 0;
  // Set only after Begin has succeeded; a failed start leaves reconnection possible.
  transactionOpen_ = true;
}

void TConnection::Commit() {
  detail::Session& s = Session();
  std::lock_guard lock(s.mutex);
  // A server that went away ended the transaction: the engine says so.
  if (!s.InTransaction() && s.Alive()) throw EDatabaseError("Não há transação aberta para confirmar");
  transactionOpen_ = false;  // a commit that fails ends the transaction as well
  s.Exec("COMMIT");
}

void TConnection::Rollback() {
  if (!session_) throw EDatabaseError("Conexão com a base de dados fechada");
  // Not Session(): a session the server dropped took its transaction with
  // it, and a new one (a wait for a server that may not answer) undoes nothing.
  detail::Session& s = *session_;
  std::lock_guard lock(s.mutex);
  if (!s.InTransaction() && s.Alive()) throw EDatabaseError("Não há transação aberta para desfazer");
  // Cleared before the command runs, so even if ROLLBACK throws on a dead session, the next
  // statement may reconnect.
  transactionOpen_ = false;
  s.Exec("ROLLBACK");
}

bool TConnection::InTransaction() const { return session_ && session_->InTransaction(); }

std::int64_t TConnection::ExecSQL(const std::string& sql, const TParamValues& params) {
  return ExecSQL(sql, TParams::From(params));
}

std::int64_t TConnection::ExecSQL(const std::string& sql, const TParams& params) {
  detail::Session& s = Session();
  detail::ParsedSql parsed = detail::ParseSql(sql, params_.Engine);
  auto positional = Positional(parsed, params);
  return s.Prepare(parsed, false)->Execute(positional);
}

rtl::Variant TConnection::ExecScalar(const std::string& sql, const TParamValues& params) {
  return ExecScalar(sql, TParams::From(params));
}

rtl::Variant TConnection::ExecScalar(const std::string& sql, const TParams& params) {
  detail::Session& s = Session();
  detail::ParsedSql parsed = detail::ParseSql(sql, params_.Engine);
  auto positional = Positional(parsed, params);
  detail::ResultSet result = s.Prepare(parsed, false)->Query(positional, {});
  // No row gives a null Variant and not an error. Otherwise the first column of the first row
  // counts, and the rest is ignored.
  if (result.RowCount() == 0 || result.columns.empty()) return {};
  return detail::ToVariant(result.Row(0)[0]);
}

}  // namespace db
