#pragma once
// The station's NF-e server, a separate program that issues the consumer
// invoices flagged for it: only whether it answers on its TCP port is
// relied on here. Its host is key SERVIDOR of section [NFE] of Base.ini in
// the program's folder; the order desk tests the connection each time it is
// shown and the invoicing screens read the outcome.

#include <string>

namespace sales {

class TServidorNfe {
public:
  static constexpr int kPorta = 4040;

  // Reads the host from <pasta>/Base.ini; no file or no key: no host.
  void LerConfiguracao(const std::string& pasta);

  // Connects and closes again (the operating system's own time-out) and
  // keeps the outcome in ServidorNfe; never raises.
  bool Testar();

  std::string Host;
  int Porta = kPorta;
  // The NF-e service may be used.
  bool ServidorNfe = false;
};

// The one server of the program.
TServidorNfe& ServidorNfe();

}  // namespace sales
