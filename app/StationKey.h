#pragma once
// The station key carried between terminals on the command line.

#include <string>

// Writes this terminal's station key to the file, encrypted under a password
// asked twice on the terminal; the process's exit code.
int ExportStationKeyFromTerminal(const std::string& arquivo);
// Takes the station key of a file written on another terminal, asking its
// password; the process's exit code.
int ImportStationKeyFromTerminal(const std::string& arquivo);
