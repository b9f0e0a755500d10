#pragma once
// Whether a TCP server answers: connects to host and port and closes again.

#include <string>

namespace net {

struct TTcpTestResult {
  bool Ok = false;
  std::string Reason;  // why not, when not
};

// `timeoutMs` bounds the connection attempt over all the host's addresses;
// 0 or less leaves it to the operating system's own time-out.
TTcpTestResult TestTcpConnection(const std::string& host, int port, int timeoutMs);

}  // namespace net
