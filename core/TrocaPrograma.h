#pragma once
// Installs a verified update archive over the program's own folder while the
// program runs: a running executable on this system keeps its image when its
// file is renamed over.
//
// The archive (any format and compression libarchive reads) is unpacked first
// into a folder of its own inside the program's folder; every entry must stay
// inside (no absolute names, no "..", no link that points out, nothing but
// folders, files and links, and no file that would land outside through a
// link the folder already holds). It brings no file of a terminal's data: a
// name of a database, its WAL, shared memory, journal or lock, or of a
// settings file (".ini") is refused, and so is any file of a database the
// process has open and anything under the data folder where that lies
// inside the program's folder. The files it replaces are kept beside until
// every new one is in place: a failure at any step puts them back, so the
// old program stays runnable. The replaced executable is kept as
// "<name>_Backup" until the next update.

#include <stdexcept>
#include <string>

namespace core {

// Why the update could not be installed; the program's folder is as it was.
class ETrocaPrograma : public std::runtime_error {
public:
  explicit ETrocaPrograma(const std::string& motivo) : std::runtime_error(motivo) {}
};

// Unpacks `arquivo` over `pasta`; `executavel` is the file name of the
// running program inside it, `pastaDados` the terminal's data folder (empty:
// none to keep apart). Raises ETrocaPrograma.
void InstalarAtualizacao(const std::string& arquivo, const std::string& pasta, const std::string& executavel,
                         const std::string& pastaDados = {});

}  // namespace core
