// The fiscal printer's start-up on the stand-in (the search and ECF.ini, the
// printer's row and its payment-form indices, a coupon left open, a printer
// that is not there), the cash drawer pulse and the continuous form.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/devices/CashDrawer.h"
#include "platform/devices/FiscECF.h"
#include "platform/rtl/IniFile.h"
#include "sales/DocumentosPedido.h"
#include "sales/InicioECF.h"
#include "sales/screens/FormConsultaPedido.h"
#include "sales/tests/PedidoFixture.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

class InicioECFTest : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    ecf_ = std::make_unique<devices::TFiscECFArquivo>(TempFolder() + "/FiscECF.txt");
  }
  std::string Ini() const { return TempFolder() + "/ECF.ini"; }
  std::string Linha(const std::string& coluna) {
    return Valor("SELECT " + coluna + " FROM ECF WHERE SERIAL = 'ARQUIVO0001'").AsString();
  }
  std::string Chamadas() { return testing_support::ReadFile(TempFolder() + "/FiscECF.txt"); }

  std::unique_ptr<devices::TFiscECFArquivo> ecf_;
};

TEST_F(InicioECFTest, WithoutEcfIniThePrinterIsSearchedAndItsRowAndFormsRecorded) {
  // The names overlap on purpose: two card forms compete for one index, "VENDA A PRAZO 30D" begins
  // like "VENDA A PRAZO", and the last form has no name.
  ecf_->Formas = {{"01", "Dinheiro", false}, {"02", "CARTAO DEBITO", true}, {"03", "CARTAO CREDITO", true},
                  {"04", "VENDA A PRAZO", false}, {"05", "NOTA CREDITO", false}, {"06", "CHEQUE", false},
                  {"07", "VENDA A PRAZO 30D", false}, {"08", "", false}};
  const sales::TInicioECF inicio = sales::IniciarECF(Dm(), *ecf_, Ini());
  ASSERT_TRUE(inicio.Ativo) << inicio.Mensagem;
  EXPECT_EQ(inicio.Mensagem, "");
  EXPECT_EQ(inicio.Estacao.Serial, "ARQUIVO0001");
  // "Dinheiro" is found as the cash form although it is not in capitals like the others.
  EXPECT_EQ(inicio.Estacao.IndDin, "01");
  const rtl::TIniFile ini(Ini());
  EXPECT_EQ(ini.ReadInteger("ECF", "MODELO", 0), 16);
  EXPECT_EQ(ini.ReadString("ECF", "PORTA", ""), "COM1");
  EXPECT_EQ(Linha("MARCA"), "EscECF");
  EXPECT_EQ(Linha("TIPO"), "ECF-IF");
  EXPECT_EQ(Linha("VERSAO_SB"), "01.00.01");
  EXPECT_EQ(Linha("IND_CARTAO"), "03") << "the later card form wins";
  EXPECT_EQ(Linha("IND_VALE"), "04") << "only the exact 'VENDA A PRAZO'";
  EXPECT_EQ(Linha("IND_PRAZO"), "05");
  EXPECT_EQ(Linha("IND_CHEQUE"), "06");
  // Eight forms were offered; the nameless "08" is not recorded.
  EXPECT_EQ(Dm().forma_pag.RecordCount(), 7);

  // The next start uses the file and finds the row there.
  devices::TFiscECFArquivo segundo(TempFolder() + "/FiscECF2.txt");
  segundo.LeituraXPendente = true;
  segundo.Serial = "EMULADOR";
  ASSERT_TRUE(sales::IniciarECF(Dm(), segundo, Ini()).Ativo);
  EXPECT_EQ(segundo.Modelo(), 16);
  EXPECT_EQ(segundo.PausaComandos(), 200);
  const std::string chamadas = testing_support::ReadFile(TempFolder() + "/FiscECF2.txt");
  // One search text for three lines, so the commands must follow each other directly and in this
  // order: settings from the file, activation, then the pending LeituraX.
  EXPECT_NE(chamadas.find("Configurar|16|COM1|9600\nAtivar\nLeituraX"), std::string::npos) << chamadas;
  // With ECF.ini present the search for a printer is skipped.
  EXPECT_EQ(chamadas.find("AcharECF"), std::string::npos);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM ECF"), 2);

  EXPECT_EQ(sales::MarcaPorModelo(2), "Bematech");
  EXPECT_EQ(sales::MarcaPorModelo(13), "Epson");
  // Models 1 and 17 have no brand here and give an empty text, not an error.
  EXPECT_EQ(sales::MarcaPorModelo(1), "");
  EXPECT_EQ(sales::MarcaPorModelo(17), "");
}

// An open coupon does not stop the start-up: the printer is active and the message tells of it. A
// printer that cannot be found does, and the desk then opens without one.
TEST_F(InicioECFTest, AnOpenCouponIsReportedAndAMissingPrinterTurnsTheFiscalFunctionsOff) {
  ecf_->DeixarCupomAberto();
  const sales::TInicioECF aberto = sales::IniciarECF(Dm(), *ecf_, Ini());
  EXPECT_TRUE(aberto.Ativo);
  EXPECT_NE(aberto.Mensagem.find("cupom fiscal aberto"), std::string::npos);
  EXPECT_EQ(ecf_->Estado(), devices::TEstadoECF::estVenda) << "left for the operator";

  // Qt needs its application object before any widget, and the desk is built further down.
  testing_ui::App();
  testing_ui::MessageRecorder mensagens;
  Parametro("USAECF", "S");
  CriarModulo();
  Dm().vCaminho = TempFolder();
  // The first start left an ECF.ini behind. With it the desk would use the recorded model and port
  // instead of searching.
  std::remove(Ini().c_str());
  const auto original = sales::TFormConsultaPedido::CriarFiscECF;
  // The desk gets its printer from this replaceable function while it is being constructed. The
  // function is static and so shared by all tests, which is why the original is put back right
  // after the constructor.
  sales::TFormConsultaPedido::CriarFiscECF = [this](core::Tdm&) {
    auto ausente = std::make_unique<devices::TFiscECFArquivo>(TempFolder() + "/ausente.txt");
    ausente->Encontravel = false;
    return ausente;
  };
  sales::TFormConsultaPedido desk(Dm(), Pedido());
  sales::TFormConsultaPedido::CriarFiscECF = original;
  EXPECT_TRUE(mensagens.Saw("Nenhum ECF encontrado!"));
  // Both stay null, which is how the rest of the desk can tell that there is no printer.
  EXPECT_EQ(desk.FiscECF1, nullptr);
  EXPECT_EQ(desk.EcfEstacao, nullptr);
}

TEST_F(InicioECFTest, TheDrawerPulseGoesToTheSettingsDevice) {
  testing_ui::App();
  const std::string gaveta = TempFolder() + "/gaveta.prn";
  sales::TFormConsultaPedido desk(Dm(), Pedido());
  Dm().vModelo = 0;
  desk.AbrirGaveta();
  EXPECT_FALSE(std::ifstream(gaveta).good()) << "no receipt printer, no pulse";
  Dm().vModelo = 3;
  Pedido().FImpressoraGaveta = gaveta;
  bool tratada = false;
  // The shortcut reaches the same drawer code as the direct call above. The file must hold one
  // pulse and a line break, nothing more.
  desk.FormKeyDown(71, Qt::ControlModifier, tratada);  // Ctrl+G
  EXPECT_EQ(testing_support::ReadFile(gaveta), std::string(devices::kPulsoGaveta) + "\r\n");
}

// A page is 9 heading lines, 10 item lines and 14 footer lines, 33 in all.
TEST(FormContinuoTest, PagesOfTenLinesEachClosedByTheFooter) {
  sales::TDocumentoPedido pedido;
  pedido.ID = 42;
  pedido.Nome = "ANA LIMA";
  pedido.Placa = "ABC1D23";
  const auto linhas = [&pedido](int quantas) {
    pedido.Linhas.clear();
    for (int i = 1; i <= quantas; ++i)
      pedido.Linhas.push_back({i, "", "FILTRO", 1, rtl::Currency::FromDouble(10), {}, {}, rtl::Currency::FromDouble(10)});
    return sales::LinhasFormContinuo(pedido);
  };
  constexpr std::size_t kCabecalho = 9, kRodape = 14;
  // Without items only the heading comes out, with no blank rows and no footer.
  EXPECT_EQ(linhas(0).size(), kCabecalho);
  const std::vector<std::string> dez = linhas(10);
  EXPECT_EQ(dez.size(), kCabecalho + 10 + kRodape);
  EXPECT_EQ(dez[0], std::string(42, ' ') + "ANA LIMA");
  // The order was given no date, so the zero date is printed, which is 30/12/1899.
  EXPECT_EQ(dez[6], std::string(9, ' ') + "42      " + std::string(26, ' ') + "30/12/1899 00:00:00");
  EXPECT_EQ(dez[9], "      0000001    " + std::string("FILTRO") + std::string(49, ' ') + " 1      10" +
                        std::string(6, ' ') + std::string(10, ' ') + "10");
  // The total is the seventh line of the footer: ten rows of 10,00 each.
  EXPECT_EQ(dez[kCabecalho + 10 + 6], std::string(95, ' ') + "100,00");

  const std::vector<std::string> onze = linhas(11);
  ASSERT_EQ(onze.size(), 2 * (kCabecalho + 10 + kRodape));
  // 33 + 9 = 42, the index of the first item line on the second page.
  const std::size_t segunda = kCabecalho + 10 + kRodape + kCabecalho;
  EXPECT_EQ(onze[segunda].substr(0, 13), "      0000011");
  // The nine unused rows are filled with blank lines, so the footer falls on the same place of the
  // paper as on a full page.
  for (std::size_t i = segunda + 1; i < segunda + 10; ++i) EXPECT_EQ(onze[i], "") << i;
  // The closing total covers all eleven rows, not only the 10,00 of this page.
  EXPECT_EQ(onze[segunda + 10 + 6], std::string(95, ' ') + "110,00");
}

}  // namespace
