#pragma once
// Bytes that the ESC/POS printers' output starts with, as the tests expect them.

#include <string>

namespace devices {

// The job prefix: ESC t 2, code page CP850.
inline const std::string kPagina = "\x1Bt\x02";

}  // namespace devices
