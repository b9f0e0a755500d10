// The NFC-e hand-off against the NF-e server's stand-in: a send authorised,
// in contingency, refused, unanswered and answered at the last read; the
// situation query and the recovery with their refusals; the cancellation
// with the local undo of the sale (a paid instalment settled, the unpaid one
// deleted, the order reopened, the calibration pour left alone) and the
// receipt; an undo that fails midway changing nothing; and the two texts.

#include <gtest/gtest.h>

#include "invoicing/nfce/tests/CupomFixture.h"
#include "nfe/model/tests/RelogioFixo.h"
#include "nfe/services/NotasFiscais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

using namespace nfce_test;
using invoicing::nfce::TPedidosNFCe;
using invoicing::nfce::TResultadoCancelamento;

namespace {

bool Contem(const std::string& texto, const std::string& trecho) { return texto.find(trecho) != std::string::npos; }

class PedidosNFCeTest : public CupomTest {
protected:
  void Instalments() {
    // 201: paid in part (its payment and the re-issued remainder 203); 202: unpaid.
    const auto venda = rtl::TDateTime::EncodeDate(2024, 3, 15);
    Inserir("TNOTADUPLICATA", {{"HANDLE", 201}, {"N_CUPOM", 101}, {"SERIAL", kSerial}, {"NVALOR", 63.0},
                               {"SALDO", 13.0}, {"TIPO", "V"}, {"FK_CLIENTE", 9}, {"DATA_VENDA", venda},
                               {"DATA_PAG_ULT", venda}, {"VALOR_PAG_ULT", 50.0}});
    Inserir("TNOTADUPLICATA_REC", {{"HANDLE", 201}, {"SEQUENCIAL", 1}, {"NVALOR", 50.0}, {"N_CUPOM", 101},
                                   {"DATA_PAG_ULT", venda}});
    Inserir("TNOTADUPLICATA", {{"HANDLE", 202}, {"N_CUPOM", 101}, {"SERIAL", kSerial}, {"NVALOR", 63.0},
                               {"SALDO", 63.0}, {"TIPO", "V"}, {"FK_CLIENTE", 9}, {"DATA_VENDA", venda}});
    Inserir("TNOTADUPLICATA", {{"HANDLE", 203}, {"N_CUPOM", 102}, {"SERIAL", kSerial}, {"NVALOR", 3.0},
                               {"SALDO", 3.0}, {"TIPO", "V"}, {"FK_CLIENTE", 9}, {"DATA_VENDA", venda}});
  }
};

// The moment the send is asked is the wall time of the company's state (São
// Paulo), whatever the zone of the machine or of the database server.
TEST_F(PedidosNFCeTest, SendTimeIsTheStatesWallTime) {
  const nfe_teste::TRelogioFixo relogio(2026, 3, 11, 1, 30, 0);
  EXPECT_EQ(Autorizar(101), "") << Servidor().Falha();
  EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss",
                                Valor("SELECT DATASAIDA FROM CF_CUPOM WHERE COO = 101").AsDateTime()),
            "2026-03-10 22:30:00");
}

TEST_F(PedidosNFCeTest, ProcessedSendLoadsTheAuthorisedNFCeWithItsTaxSentence) {
  Cad().tmpCadastro.Append();
  Cad().tmpCadastro.FieldByName("NCM").SetAsString("27101259");
  Cad().tmpCadastro.FieldByName("AliqFederal").SetAsFloat(10);
  Cad().tmpCadastro.FieldByName("AliqEstadual").SetAsFloat(20);
  Cad().tmpCadastro.Post();

  EXPECT_EQ(Autorizar(101), "") << Servidor().Falha();
  EXPECT_EQ(Texto("SELECT FLAG_RETORNO FROM CF_CUPOM WHERE COO = 101"), "P");
  EXPECT_FALSE(Valor("SELECT DATASAIDA FROM CF_CUPOM WHERE COO = 101").IsNull());
  EXPECT_FALSE(Texto("SELECT PROTOCOLONFCE FROM CF_CUPOM WHERE COO = 101").empty());
  ASSERT_EQ(Pedidos().FiscNFe1.NotasFiscais().Count(), 1);
  const nfe::TNFe& n = Pedidos().FiscNFe1.NotasFiscais().Items(0).NFe();
  EXPECT_EQ(n.Ide.modelo, 65);
  EXPECT_EQ(n.Ide.tpEmis, nfe::TdfTipoEmissao::teNormal);
  // Gasoline 220,00 of the two pours at 10 % and 20 %; the water has no rates.
  EXPECT_EQ(n.InfAdic.infCpl, "OBRIGADO PELA PREFERENCIA\r\nTrib aprox R$ 22,00 Federal, R$ 44,00 Estadual");
  EXPECT_EQ(Pedidos().FiscECF1.vTribFed, rtl::Currency::FromDouble(22));
  EXPECT_EQ(Pedidos().FiscNFCEGeneric.vTribEst, rtl::Currency::FromDouble(44));
  EXPECT_EQ(Pedidos().FiscNFCE.vTroco, rtl::Currency::FromDouble(2.5));
  EXPECT_EQ(Pedidos().FiscNFe1.DANFE(), &Pedidos().FiscECF1);
}

TEST_F(PedidosNFCeTest, ContingencySendAndServerErrors) {
  Servidor().Contingencia = true;
  EXPECT_EQ(Autorizar(101), "") << Servidor().Falha();
  EXPECT_EQ(Pedidos().FiscNFe1.NotasFiscais().Items(0).NFe().Ide.tpEmis, nfe::TdfTipoEmissao::teOffLine);
  EXPECT_EQ(Pedidos().FiscNFe1.Configuracoes().Geral().FormaEmissao, nfe::TdfTipoEmissao::teOffLine);

  Servidor().Contingencia = false;
  Servidor().Rejeitar("Rejeição: CSC inválido");
  EXPECT_EQ(Autorizar(102), "Rejeição: CSC inválido");
  EXPECT_EQ(Texto("SELECT FLAG_RETORNO FROM CF_CUPOM WHERE COO = 102"), "E");
}

TEST_F(PedidosNFCeTest, UnansweredSendIsBoundedAndALateAnswerAtTheLastReadCounts) {
  Servidor().Mudo = true;
  Pedidos().Tentativas = 5;
  int esperas = 0;
  Pedidos().Esperar = [&](int) { ++esperas; };
  EXPECT_EQ(Autorizar(101), TPedidosNFCe::kEnvioExcedido);
  EXPECT_EQ(esperas, 1 + 5 + 1);  // first read, the polls, the last read
  EXPECT_EQ(Texto("SELECT COALESCE(FLAG_RETORNO, '') FROM CF_CUPOM WHERE COO = 101"), "");

  // The server answers during the final wait: the last read sees it.
  esperas = 0;
  Pedidos().Esperar = [&](int ms) {
    if (++esperas == 1 + 5 + 1) {
      EXPECT_EQ(ms, Pedidos().EsperaFinalMs);
      Conn().ExecSQL("UPDATE CF_CUPOM SET FLAG_RETORNO = 'E', MSG_RETORNO = 'Rejeição: duplicidade' WHERE COO = 102");
    }
  };
  EXPECT_EQ(Autorizar(102), "Rejeição: duplicidade");
}

TEST_F(PedidosNFCeTest, QueryAndRecoveryRefuseAuthorisedNotesAndCollectFailures) {
  ASSERT_EQ(Autorizar(101), "") << Servidor().Falha();
  Servidor().Contingencia = true;
  ASSERT_EQ(Autorizar(102), "") << Servidor().Falha();
  Servidor().Contingencia = false;

  // 101 is authorised: refused, 102 (contingency) is queried and authorised.
  auto falhas = Pedidos().SolicitarConsultaNFCe({Cupom(101), Cupom(102)});
  ASSERT_EQ(falhas.size(), 1u);
  EXPECT_EQ(falhas[0], std::string("Não foi possível Consultar a NFC-e: ") + TPedidosNFCe::kJaAutorizadas);
  EXPECT_FALSE(Texto("SELECT PROTOCOLONFCE FROM CF_CUPOM WHERE COO = 102").empty());

  // Recovery of an authorised NFC-e whose XML went missing goes through.
  Conn().ExecSQL("UPDATE CF_CUPOM SET XML_RETORNO = NULL WHERE COO = 101");
  EXPECT_TRUE(Pedidos().RecuperarNFCe({Cupom(101)}).empty()) << Servidor().Falha();
  EXPECT_FALSE(Texto("SELECT XML_RETORNO FROM CF_CUPOM WHERE COO = 101").empty());
  EXPECT_EQ(Pedidos().RecuperarNFCe({Cupom(101)}),
            std::vector<std::string>{std::string("Não foi possível Recuperar a NFC-e: ") + TPedidosNFCe::kJaAutorizadas});

  Servidor().Mudo = true;
  Pedidos().Tentativas = 3;
  Conn().ExecSQL("UPDATE CF_CUPOM SET PROTOCOLONFCE = NULL WHERE COO = 102");
  EXPECT_EQ(Pedidos().SolicitarConsultaNFCe({Cupom(102)}),
            std::vector<std::string>{std::string("Não foi possível Consultar a NFC-e: ") + TPedidosNFCe::kConsultaExcedida});
}

TEST_F(PedidosNFCeTest, CancellationUndoesTheSaleInOneTransaction) {
  Instalments();
  ASSERT_EQ(Autorizar(101), "") << Servidor().Falha();
  std::vector<std::string> log;
  Pedidos().Log = [&](const std::string& linha) { log.push_back(linha); };
  Dm().FiscPosPrinter1.Modelo = devices::TPosPrinterModelo::ppTexto;

  const auto r = Pedidos().CancelarNFCe(Cupom(101));
  ASSERT_EQ(r.Resultado, TResultadoCancelamento::Cancelado) << r.Mensagem << Servidor().Falha();
  EXPECT_EQ(r.FalhaImpressao, "");
  EXPECT_FALSE(Texto("SELECT PROTOCOLONFCECANCEL FROM CF_CUPOM WHERE COO = 101").empty());
  EXPECT_EQ(Texto("SELECT CANCELADO FROM CF_CUPOM WHERE COO = 101"), "S");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_ITEM WHERE COO = 101 AND CANCELADO = 'S'"), 3);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 101 AND CANCELADO = 'S'"), 2);
  // The pour is free again; the calibration pour stays with the coupon.
  EXPECT_TRUE(Valor("SELECT CUPOM FROM BICOSABAST WHERE ID = 900").IsNull());
  EXPECT_EQ(Texto("SELECT CUPOM_SN FROM BICOSABAST WHERE ID = 900"), "0");
  EXPECT_EQ(Texto("SELECT CUPOM FROM BICOSABAST WHERE ID = 901"), "101");
  // The paid instalment stays with its payment, settled; the unpaid one goes.
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM TNOTADUPLICATA WHERE HANDLE = 201").AsFloat(), 0);
  EXPECT_FALSE(Valor("SELECT DATA_DISPENSA FROM TNOTADUPLICATA WHERE HANDLE = 201").IsNull());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_REC WHERE HANDLE = 201"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 202"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 203"), 1);  // another coupon's
  // The order is open again, without tenders.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO WHERE ID = 7 AND COO IS NULL AND DATA_PAG IS NULL"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_FPG WHERE ID = 7"), 0);
  // Untouched: the other coupon.
  EXPECT_EQ(Texto("SELECT CANCELADO FROM CF_CUPOM WHERE COO = 102"), "N");

  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(Contem(log.front(), "- iniciando cancelamento(Update CF_CUPOM)"));
  EXPECT_TRUE(Contem(log.back(), "- Impressão Final"));
  const std::string recibo = rtl::Latin1ToUtf8(testing_support::ReadFile(Dm().FiscPosPrinter1.Porta));
  EXPECT_TRUE(Contem(recibo, "CANCELAMENTO")) << recibo;
}

TEST_F(PedidosNFCeTest, RefusedCancellationOrOneWithoutEventChangesNothing) {
  ASSERT_EQ(Autorizar(102), "") << Servidor().Falha();
  Servidor().Rejeitar("Rejeição: prazo de cancelamento superior ao previsto");
  auto r = Pedidos().CancelarNFCe(Cupom(102));
  EXPECT_EQ(r.Resultado, TResultadoCancelamento::Recusado);
  EXPECT_EQ(r.Mensagem, "Rejeição: prazo de cancelamento superior ao previsto");
  EXPECT_EQ(Texto("SELECT CANCELADO FROM CF_CUPOM WHERE COO = 102"), "N");

  Servidor().Mudo = true;
  Pedidos().Tentativas = 2;
  r = Pedidos().CancelarNFCe(Cupom(102));
  EXPECT_EQ(r.Resultado, TResultadoCancelamento::SemResposta);
  EXPECT_EQ(r.Mensagem, TPedidosNFCe::kCancelamentoExcedido);

  // Answered, but without the cancellation event: nothing is undone.
  Pedidos().Esperar = [&](int) { Conn().ExecSQL("UPDATE CF_CUPOM SET FLAG_RETORNO = 'P' WHERE COO = 102"); };
  r = Pedidos().CancelarNFCe(Cupom(102));
  EXPECT_EQ(r.Resultado, TResultadoCancelamento::SemCancelamento);
  EXPECT_EQ(Texto("SELECT CANCELADO FROM CF_CUPOM WHERE COO = 102"), "N");
}

TEST_F(PedidosNFCeTest, AnUndoThatFailsMidwayLeavesTheSaleAsItWas) {
  Instalments();
  RecusarInsercao("QX_PEDIDO", "1 = 1", "UPDATE");
  EXPECT_ANY_THROW(Pedidos().DesfazerVenda(Cupom(101)));
  EXPECT_EQ(Texto("SELECT CANCELADO FROM CF_CUPOM WHERE COO = 101"), "N");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_ITEM WHERE COO = 101 AND CANCELADO = 'S'"), 0);
  EXPECT_EQ(Texto("SELECT CUPOM FROM BICOSABAST WHERE ID = 900"), "101");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE N_CUPOM = 101"), 2);
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM TNOTADUPLICATA WHERE HANDLE = 201").AsFloat(), 13);
}

TEST_F(PedidosNFCeTest, TotaliserLinesOfTheLiveFuelItemsFourAtMost) {
  EXPECT_EQ(Pedidos().TextoEncerrantes(Cupom(101)),
            "#CF:B03 EI001234,567 EF001254,567 V000020,000\r\n#CF:B04 EI000500,000 EF000520,000 V000020,000");
  for (int n = 4; n <= 9; ++n)
    Inserir("CF_CUPOM_ITEM", {{"COO", 102}, {"SERIAL", kSerial}, {"ITEM", n}, {"ID_PRODUTO", 1}, {"QTD", 1.0},
                              {"SEQ_ABAST", 950 + n}, {"BICO", 12}, {"EI", 1.0}, {"EF", 2.0},
                              {"CANCELADO", n == 4 ? "S" : "N"}});
  const std::string linhas = Pedidos().TextoEncerrantes(Cupom(102));
  EXPECT_EQ(rtl::Split(rtl::ReplaceAll(linhas, "\r\n", "\n"), '\n').size(), 4u) << linhas;
  EXPECT_EQ(linhas.substr(0, 7), "#CF:B12");
}

}  // namespace
