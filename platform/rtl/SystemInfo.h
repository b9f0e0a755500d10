#pragma once

#include <string>

namespace rtl {

// The computer's name (the host name up to its first "."), at most 15
// characters as the stored station names expect; empty when the system cannot tell.
std::string ComputerName();

// The folder of the running executable, without a trailing separator.
std::string ExecutableFolder();

// The data folder: $TRUMO_HOME when set, else the executable's folder.
std::string DataFolder();

// Joins a folder and a relative path with "/".
std::string PathJoin(const std::string& folder, const std::string& relative);

}  // namespace rtl
