#include "sales/ServidorNfe.h"

#include "platform/net/TcpConnectionTest.h"
#include "platform/rtl/IniFile.h"

namespace sales {

void TServidorNfe::LerConfiguracao(const std::string& pasta) {
  const std::string arquivo = pasta.empty() ? "Base.ini" : pasta + "/Base.ini";
  Host = rtl::TIniFile(arquivo).ReadString("NFE", "SERVIDOR", "");
}

bool TServidorNfe::Testar() const { return !Host.empty() && net::TestTcpConnection(Host, Porta, 0).Ok; }

}  // namespace sales
