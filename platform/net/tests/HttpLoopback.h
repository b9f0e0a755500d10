#pragma once
// Runs an httplib server of a test stand-in on a loopback port in its own
// thread. Include it only where <httplib.h> is already needed.

#include <chrono>
#include <thread>

#include <httplib.h>

namespace net::testing {

// Binds to a free loopback port, starts serving on `thread` and waits (bounded)
// until the server takes requests: a stop issued before its loop runs would be
// lost and the join would never end. Returns the port.
inline int ServirEmLoopback(httplib::Server& servidor, std::thread& thread) {
  const int porta = servidor.bind_to_any_port("127.0.0.1");
  thread = std::thread([&servidor] { servidor.listen_after_bind(); });
  for (int i = 0; i < 500 && !servidor.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return porta;
}

inline void PararLoopback(httplib::Server& servidor, std::thread& thread) {
  servidor.stop();
  if (thread.joinable()) thread.join();
}

}  // namespace net::testing
