#pragma once
// The station's NF-e server, a separate program that issues the consumer
// invoices flagged for it: only whether it answers on its TCP port is
// relied on here. Its host is key SERVIDOR of section [NFE] of Base.ini in
// the program's folder; the order desk tests the connection each time it is
// shown and hands the outcome to the NF-e service flag the program keeps.

#include <string>

namespace sales {

class TServidorNfe {
public:
  static constexpr int kPorta = 4040;

  // Reads the host from <pasta>/Base.ini; no file or no key: no host.
  void LerConfiguracao(const std::string& pasta);

  // Connects and closes again (the operating system's own time-out);
  // false on any failure, never raises.
  bool Testar() const;
  // What a failed test means for the user.
  std::string Falha() const;

  std::string Host;
  int Porta = kPorta;
};

}  // namespace sales
