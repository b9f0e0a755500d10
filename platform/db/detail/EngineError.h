#pragma once
// Where a refusal of an engine becomes the data layer's error: the one place
// that decides what the user reads.

#include <string>

#include "platform/db/Dialect.h"

namespace db::detail {

// Raises EDatabaseError. A failure the user has to act on (no room left on
// the disk, a disk that fails, a server that went away, a database held by
// another station) gets a Portuguese text saying what happened, what was not
// saved and what to do, and the engine's text goes to the log (standard
// error); any other refusal (a constraint, a statement) keeps the engine's
// text. `connectionLost`: the engine's client says the connection is gone.
[[noreturn]] void RaiseEngineError(TEngine engine, const std::string& engineText, const std::string& engineCode,
                                   bool connectionLost = false);

// A statement that takes effect on its own (a unit of work's COMMIT, a write
// outside one) reached the server, and the connection was lost before the
// answer: it may have been saved. The user is told to look before repeating
// the operation.
[[noreturn]] void RaiseUnconfirmed(TEngine engine, const std::string& engineText);

// Raises the error of a connection that could not be opened. A server the
// profile asks to verify (`caFile`) and that could not be verified is told
// in Portuguese, naming the server and the file; any other reason keeps the
// engine's text.
[[noreturn]] void RaiseConnectFailure(const std::string& engineText, const std::string& host,
                                      const std::string& caFile);

// The user's text for that failure, empty when the engine's own text stands.
std::string UserTextOf(TEngine engine, const std::string& engineCode, bool connectionLost);

}  // namespace db::detail
