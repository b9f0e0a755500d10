/*
 * A query that clears its parameter values after each execution or opening, whether that succeeds
 * or raises, so no value is left behind for the next use of the same statement.
 */
#include "core/ComandoFixo.h"

namespace core {

TComandoFixo::TComandoFixo(db::TCustomConnection& connection, std::string name)
    : TQuery(connection, std::move(name)) {}

std::int64_t TComandoFixo::ExecSQL() {
  try {
    const std::int64_t linhas = TQuery::ExecSQL();
    LimparParametros();
    return linhas;
  } catch (...) {
    LimparParametros();
    throw;
  }
}

void TComandoFixo::DoOpen() {
  try {
    TQuery::DoOpen();
  } catch (...) {
    LimparParametros();
    throw;
  }
  LimparParametros();
}

void TComandoFixo::LimparParametros() {
  for (int i = 0; i < Params().Count(); ++i) Params()[i].Clear();
}

}  // namespace core
