/*
 * Reads the NF-e host from Base.ini and probes its TCP port. LerConfiguracao has to run before
 * Testar, which answers false without connecting while Host is empty; Falha only words the
 * message.
 */
#include "sales/ServidorNfe.h"

#include "platform/net/TcpConnectionTest.h"
#include "platform/rtl/IniFile.h"

namespace sales {

void TServidorNfe::LerConfiguracao(const std::string& pasta) {
  const std::string arquivo = pasta.empty() ? "Base.ini" : pasta + "/Base.ini";
  Host = rtl::TIniFile(arquivo).ReadString("NFE", "SERVIDOR", "");
}

bool TServidorNfe::Testar() const { return !Host.empty() && net::TestTcpConnection(Host, Porta, 0).Ok; }

std::string TServidorNfe::Falha() const {
  return "o servidor NF-e " + Host + " (porta " + std::to_string(Porta) +
         ", Base.ini) não respondeu quando o balcão de pedidos foi aberto";
}

}  // namespace sales
