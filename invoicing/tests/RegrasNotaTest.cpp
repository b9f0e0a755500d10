// The status text of a note row, the status window's texts and the emission
// form of the company's setting.

#include <gtest/gtest.h>

#include "invoicing/RegrasNota.h"
#include "nfe/model/FiscDFeException.h"

using namespace invoicing;

TEST(SituacaoNota, PorColunasDaNota) {
  struct Caso {
    TEstadoNota nota;
    const char* esperado;
  };
  // The fields are filled by position, so reordering TEstadoNota would silently change the cases.
  // The fourth and fifth rows carry the same two numbers: status 100 reads as cancelled, but the
  // denial text wins over the second number. In the last row a first field of blanks counts as
  // empty.
  const Caso casos[] = {
      {{"", "", "1", "", 0, ""}, kAguardando},
      {{"", "", "2", "", 0, ""}, kEntradaManual},
      {{"135240000000001", "", "1", "Autorizado o uso da NF-e", 100, ""}, kAutorizada},
      {{"135240000000001", "135240000000002", "1", "", 100, ""}, kCancelada},
      // a reply stored before the status was kept still tells a denial
      {{"135240000000001", "135240000000002", "1", "Uso Denegado", 0, ""}, kDenegada},
      {{"135240000000003", "", "1", "Uso Denegado: irregularidade fiscal do destinatário", 302, ""}, kDenegada},
      {{"135240000000003", "", "1", "", 110, ""}, kDenegada},
      {{"  ", "", "1", "denegado", 0, ""}, kAguardando},  // exact case only
  };
  for (const Caso& c : casos) EXPECT_EQ(SituacaoNota(c.nota), c.esperado) << c.nota.MSG_RETORNO;
}

TEST(SituacaoNota, StatusFinaisDoProtocolo) {
  // Denial codes count as authorised too: 302 satisfies both functions. A caller that needs a
  // usable note must therefore also ask StatusDenegado.
  for (int s : {100, 150, 110, 301, 302, 303}) EXPECT_TRUE(StatusAutorizado(s)) << s;
  for (int s : {110, 301, 302, 303}) EXPECT_TRUE(StatusDenegado(s)) << s;
  for (int s : {0, 103, 104, 105, 204, 539}) EXPECT_FALSE(StatusAutorizado(s)) << s;
  EXPECT_FALSE(StatusDenegado(100));
}

TEST(JanelaStatus, TextoPorStatusDoComponente) {
  EXPECT_EQ(TextoStatusNFe(nfe::TStatusFiscNFe::stNFeRecepcao), "Enviando dados da NFe...");
  EXPECT_EQ(TextoStatusNFe(nfe::TStatusFiscNFe::stNFeInutilizacao), "Enviando pedido de Inutilização...");
  EXPECT_EQ(TextoStatusNFe(nfe::TStatusFiscNFe::stNFeRecibo), "Consultando Recibo de Lote...");
  // A state without a text gives an empty optional, not an empty string, so callers must check
  // before reading the value.
  EXPECT_FALSE(TextoStatusNFe(nfe::TStatusFiscNFe::stNFeEvento).has_value());
  EXPECT_FALSE(TextoStatusNFe(nfe::TStatusFiscNFe::stIdle).has_value());
}

// Form 0 is normal emission; form 1 chooses the contingency service by the company's state code,
// here 29 or 35.
TEST(FormaEmissao, PelaConfiguracaoEUFDaEmpresa) {
  EXPECT_EQ(FormaEmissaoDaEmpresa(0, 35), nfe::TdfTipoEmissao::teNormal);
  EXPECT_EQ(FormaEmissaoDaEmpresa(1, 29), nfe::TdfTipoEmissao::teSVCRS);  // BA
  EXPECT_EQ(FormaEmissaoDaEmpresa(1, 35), nfe::TdfTipoEmissao::teSVCAN);  // SP
  try {
    FormaEmissaoDaEmpresa(2, 35);
    // Reached only when nothing was thrown. An exception of another type is not caught below and
    // fails the test through the framework.
    ADD_FAILURE() << "an unknown form must not pass";
  } catch (const nfe::EFiscDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("desconhecida"), std::string::npos) << e.what();
  }
}
