#pragma once
// Failures of the receipt printers: a port that cannot be opened or written, a
// printer that is not active, a tag whose content cannot be printed.

#include <stdexcept>
#include <string>

namespace devices {

class EPosPrinterException : public std::runtime_error {
public:
  explicit EPosPrinterException(const std::string& mensagem) : std::runtime_error(mensagem) {}
};

}  // namespace devices
