// The NF-e made from an order of the desk, once authorised, in the month's
// EFD ICMS/IPI: the credit sale is filed on credit (IND_PGTO 1) and its
// summaries (C190) carry the items' own ICMS codes, CFOP and values.

#include <gtest/gtest.h>

#include "invoicing/NFeDoPedido.h"
#include "invoicing/tests/PedidoFixture.h"
#include "taxfiles/geracao/GeracaoSpedFiscal.h"
#include "tests/sped/SpedFileCheck.h"

namespace {

using invoicing_test::kDieselS10;
using testing_support::SpedRecords;

class NotaDoPedidoNoSpedTest : public invoicing_test::PedidoTest {};

TEST_F(NotaDoPedidoNoSpedTest, VendaAPrazoComSeusResumos) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  // The diesel was taxed before (CST 60).
  Conn().ExecSQL("UPDATE PRODUTOS SET ICMS_CST = '60', ICMS_ALIQ = 0 WHERE ID = :ID", {{"ID", int(kDieselS10)}});
  Forma(5, 1, "DINHEIRO", 50);
  Forma(5, 2, "VALE", 28.5);
  Parcela(5, 901, 2, rtl::TDateTime::EncodeDate(2027, 1, 15), 28.5);
  const int h = invoicing::TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
  Autorizada(h);

  taxfiles::screens::TOpcoesSpedFiscal o;
  o.Empresa = 1;
  o.DtIni = rtl::TDateTime::EncodeDate(2024, 3, 1);
  o.DtFim = rtl::TDateTime::EncodeDate(2024, 3, 31);
  o.Pasta = TempFolder();
  taxfiles::screens::TGeracaoSpedFiscal geracao(Conn(), o);
  const auto linhas = testing_support::SpedFileLines(geracao.Gerar());
  testing_support::CheckSpedFrame(linhas);

  const auto c100 = SpedRecords(linhas, "C100");
  ASSERT_EQ(c100.size(), 1u);
  const std::string chave = Valor("SELECT CCHAVENFE FROM TNOTA").AsString();
  EXPECT_EQ(c100[0].at(8), chave.substr(chave.size() - 44));
  EXPECT_EQ(c100[0].at(9), "15032024") << "issued when it was sent";
  EXPECT_EQ(c100[0].at(11), "78,50");
  EXPECT_EQ(c100[0].at(12), "1") << "on credit";
  EXPECT_EQ(c100[0].at(25), "0,31") << "the lubricant's PIS";

  const auto c190 = SpedRecords(linhas, "C190");
  ASSERT_EQ(c190.size(), 2u);
  EXPECT_EQ((std::vector<std::string>{c190[0].at(1), c190[0].at(2), c190[0].at(3), c190[0].at(4), c190[0].at(5),
                                      c190[0].at(6)}),
            (std::vector<std::string>{"000", "5102", "18,00", "18,50", "18,50", "3,33"}));
  EXPECT_EQ((std::vector<std::string>{c190[1].at(1), c190[1].at(2), c190[1].at(4), c190[1].at(6)}),
            (std::vector<std::string>{"060", "5102", "60,00", "0,00"}));
}

}  // namespace
