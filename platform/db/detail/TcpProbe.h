#pragma once

#include <string>

namespace db::detail {

// Connects to host:port within the time-out and disconnects. Empty when the
// server accepted; otherwise the reason ("Connection refused", a time-out).
std::string ProbeTcp(const std::string& host, int port, int timeoutMs);

}  // namespace db::detail
