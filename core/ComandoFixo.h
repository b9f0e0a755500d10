#pragma once
// A write statement with a fixed text that many callers share (the inserts
// and updates of the main data module). Each run starts from null
// parameters: a value one caller set never reaches the row of the next
// caller, who sets only what it writes.
//
//   dm->sqlInsertDuplicatas.ParamByName("HANDLE").SetAsInteger(handle);
//   ...
//   dm->sqlInsertDuplicatas.ExecSQL();   // the parameters are null again
//
// Run it through this type: TQuery::ExecSQL called on a base reference
// leaves the values in place.

#include <cstdint>
#include <string>

#include "platform/db/Query.h"

namespace core {

class TComandoFixo : public db::TQuery {
public:
  TComandoFixo(db::TCustomConnection& connection, std::string name);

  // Runs the statement; afterwards, also after a failure, every parameter
  // is null.
  std::int64_t ExecSQL();

protected:
  // Open (a statement that returns the key it generated) clears them too.
  void DoOpen() override;

private:
  void LimparParametros();
};

}  // namespace core
