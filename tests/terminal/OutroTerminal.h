#pragma once
// Another terminal of the station as a process of its own (terminal_teste):
// its data folder, its connection to the same database, one step.

#include <string>
#include <vector>

#include "platform/db/ConnectionParams.h"

namespace testing_support {

struct TRespostaTerminal {
  int Codigo = -1;     // the process's exit code
  std::string Saida;   // what it printed, without the last line break
};

// Runs the step on `conexao` with TRUMO_HOME set to `pastaDados` (the
// terminal's data folder; empty: the caller's).
TRespostaTerminal OutroTerminal(const db::ConnectionParams& conexao, const std::vector<std::string>& passo,
                                const std::string& pastaDados = {});

}  // namespace testing_support
