// The writes of the receivables: a launch and its change log and audit, a
// dispensed debt and its coupon, and the provider's status brought into a
// boleto's instalment (a payment recorded once, also by two stations).

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/tests/DataModuleFixture.h"
#include "finance/receivables/Recebiveis.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"

namespace {

using finance::TBoletoLinha;
using finance::TDuplicataLancada;
using finance::TEfeitoSincronizacao;
using nlohmann::json;
using rtl::Currency;
using rtl::TDateTime;

// Runs the launch, the dispensing of a debt and the status synchronisation against a seeded test
// database, then reads the tables back with SQL. A write can touch the instalment, a related
// coupon or payment row, the change log REPLICACAO and the audit, and the tests check that these
// move together: after a forced failure, none of them may keep a trace. Derived fixtures add
// coupons for the dispensing and a second data module for the tests with two stations.
class RecebiveisTest : public DataModuleTest {
protected:
  // The base set-up runs first because it provides the connection used here. Company 3 and user 7
  // are the values expected back in the launched rows, and TermOnline must be on for the change
  // log to be written.
  void SetUp() override {
    DataModuleTest::SetUp();
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL) VALUES (3, 'POSTO TRUMO LTDA')");
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (40, 1, 'MARIA DA SILVA')");
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (41, 1, 'JOAO SOUZA')");
    Dm().FEmpresa = 3;
    Dm().FIDUsuario = 7;
    Dm().TermOnline = true;
  }

  long long Contar(const std::string& sql) { return Conn().ExecScalar(sql).AsInteger(); }
  std::string Texto(const std::string& sql) { return Conn().ExecScalar(sql).AsString(); }
  TDateTime Hoje() { return Dm().sqlDataHojedata().AsDateTime(); }

  // The due date counts from 10 March 2025, so 30 days give 9 April. The provider's data is filled
  // in only for a boleto.
  static TDuplicataLancada Parcela(const char* numero, int dias, double valor, bool boleto = false) {
    TDuplicataLancada d;
    d.CNUMERO = numero;
    d.DVENCIMENTO = TDateTime::EncodeDate(2025, 3, 10).IncDay(dias);
    d.NVALOR = Currency::FromDouble(valor);
    d.IMPRESSAO = "N";
    if (boleto) d.Boleto = finance::TBoletoGerado{"1001", "23793.38128", "https://pay.exemplo/1001",
                                                  "https://pay.exemplo/1001.pdf", "waiting"};
    return d;
  }

  // An open boleto instalment of customer 40 with charge id 1001.
  TBoletoLinha Boleto(long long handle = 900) {
    Conn().ExecSQL(
        "INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, TIPO, FK_CLIENTE, SEQ_BOLETO, "
        "ID_COBRANCA, STATUS, TBANCO, IMPRESSAO) VALUES (" +
        std::to_string(handle) + ", '01', '2025-03-10', 150, 150, 'V', 40, '1001', '1001', 'waiting', 4, 'C')");
    // This line repeats the inserted row by hand, as a list on screen would hold it. It does not
    // follow later changes in the table, which lets a test pass the same outdated line twice.
    TBoletoLinha linha;
    linha.HANDLE = handle;
    linha.FK_CLIENTE = 40;
    linha.ID_COBRANCA = "1001";
    linha.CNUMERO = "01";
    linha.DVENCIMENTO = TDateTime::EncodeDate(2025, 3, 10);
    linha.NVALOR = Currency::FromInt(150);
    linha.TBANCO = 4;
    linha.IMPRESSAO = "C";
    return linha;
  }
  // The query runs on the connection of the module passed in, so a second station really works
  // through its own; without one the fixture's module is used.
  TEfeitoSincronizacao Sincronizar(const TBoletoLinha& linha, const json& dados, core::Tdm* dm = nullptr) {
    core::Tdm& modulo = dm ? *dm : Dm();
    db::TQuery runner(modulo.RESTDataBase, "sqlBoletoE");
    return finance::SincronizarStatusCobranca(modulo, runner, linha, dados);
  }
};

TEST_F(RecebiveisTest, ALaunchWritesEachInstalmentWithItsChangeLogAndAudit) {
  const std::vector<long long> handles = finance::GravarLancamento(
      Dm(), 40, "V-77", {Parcela("01", 0, 33.33), Parcela("02", 30, 33.33, true), Parcela("03", 60, 33.34)});
  ASSERT_EQ(handles.size(), 3u);
  EXPECT_NE(handles[0], handles[1]);
  EXPECT_NE(handles[1], handles[2]);
  // A new instalment is wholly open: its balance equals its value.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE SALDO = NVALOR AND TIPO = 'V' AND FK_CLIENTE = 40 "
                   "AND ID_CONTRIBUINTE = 3 AND VALE = 'V-77' AND FLAG_ENTRADA = 'N' AND IDUSUARIO = 7 "
                   "AND NOMEUSUARIO = 'SUPERVISOR'"),
            3);
  db::TQuery linhas(Conn());
  linhas.SetSQL("SELECT * FROM TNOTADUPLICATA ORDER BY CNUMERO");
  linhas.Open();
  for (; !linhas.Eof(); linhas.Next()) EXPECT_EQ(linhas.FieldByName("DATA_VENDA").AsDateTime(), Hoje());
  // Compared in cents: 33.33 + 33.33 + 33.34 gives 100.00, so storing the amounts lost nothing.
  EXPECT_EQ(Contar("SELECT SUM(NVALOR) * 100 FROM TNOTADUPLICATA"), 10000);
  // Only the boleto instalment carries the provider's data and the description.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE COALESCE(SEQ_BOLETO, '') = '' AND DESCRICAO IS NULL "
                   "AND ID_COBRANCA IS NULL"),
            2);
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM TNOTADUPLICATA WHERE CNUMERO = '02'"),
            "Parcela 02 da venda no dia " + rtl::DateToStr(Hoje()));
  EXPECT_EQ(Texto("SELECT PDF FROM TNOTADUPLICATA WHERE SEQ_BOLETO = '1001' AND ID_COBRANCA = '1001' "
                  "AND STATUS = 'waiting'"),
            "https://pay.exemplo/1001.pdf");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO WHERE TIPO = 'I' AND TABELA = 'TNOTADUPLICATA' "
                   "AND CAMPO_CHAVE = 'HANDLE'"),
            3);
  // The audit has a row per field and not per instalment, 12 for these three, and its key is the
  // customer's id, not the instalment's handle.
  EXPECT_EQ(CountAudit("TABELA = 'TNOTADUPLICATA' AND OPERACAO = 'INCLUSÃO' AND CHAVE = 'ID: 40' "
                       "AND USUARIO = 'SUPERVISOR'"),
            12);
  // Amounts are audited as text with a decimal comma; only the third instalment has this one.
  EXPECT_EQ(CountAudit("CAMPO = 'VALOR' AND VALOR_ALTERADO = '33,34'"), 1);
  EXPECT_EQ(CountAudit("CAMPO = 'VENCIMENTO' AND VALOR_ALTERADO = '" +
                       rtl::DateToStr(TDateTime::EncodeDate(2025, 4, 9)) + "'"),
            1);
}

TEST_F(RecebiveisTest, AnOfflineStationWithoutAuditWritesOnlyTheInstalments) {
  // Being offline turns off the change log. The audit is switched off and its connection closed
  // too, so the launch has to succeed without touching it.
  Dm().TermOnline = false;
  Dm().FAuditoria = false;
  Dm().ConnAuditoria.Close();
  finance::GravarLancamento(Dm(), 40, "", {Parcela("01", 0, 50), Parcela("02", 30, 50)});
  // An empty voucher may be stored as empty text or as NULL; both pass.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE VALE = '' OR VALE IS NULL"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO"), 0);
  // Reopened only so that the audit can be counted.
  Dm().ConnAuditoria.Open();
  EXPECT_EQ(CountAudit(), 0);
}

TEST_F(RecebiveisTest, AFailedInsertLeavesNoRowAndGivesTheNumbersBack) {
  const long long antes = Contar("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = 'TNOTADUPLICATA'");
  // Only the second instalment is refused, so the first is already inserted when the failure comes
  // and has to be rolled back.
  RecusarInsercao("TNOTADUPLICATA", "NEW.CNUMERO = '02'");
  EXPECT_ANY_THROW(finance::GravarLancamento(Dm(), 40, "", {Parcela("01", 0, 50), Parcela("02", 30, 50)}));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO"), 0);
  // The counter is back at its earlier value, so the numbers are taken in the same transaction as
  // the rows.
  EXPECT_EQ(Contar("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = 'TNOTADUPLICATA'"), antes);
  EXPECT_EQ(CountAudit(), 0);
}

class DispensaTest : public RecebiveisTest {
protected:
  void SetUp() override {
    RecebiveisTest::SetUp();
    // Two coupons share number 1234 and differ only by serial, which shows whether the serial is
    // part of the match. The third has number 0, the value a voucher without a coupon could be
    // mistaken for.
    Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CLIENTE, CPF_CNPJ) VALUES (1234, 'A', 40, '12345678909')");
    Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CLIENTE, CPF_CNPJ) VALUES (1234, 'B', 40, '12345678909')");
    Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CLIENTE, CPF_CNPJ) VALUES (0, 'A', 41, '11122233344')");
    Conn().ExecSQL(
        "INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, TIPO, FK_CLIENTE, N_CUPOM, SERIAL) "
        "VALUES (10, '01', '2025-03-10', 80, 80, 'V', 40, 1234, 'A')");
    Conn().ExecSQL(
        "INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, TIPO, FK_CLIENTE) "
        "VALUES (11, '01', '2025-03-10', 20, 20, 'V', 41)");
  }
  // Gives customer and document as one text with "-" for NULL, so "-/-" means that both were
  // cleared.
  std::string Cupom(const std::string& serial, int coo = 1234) {
    return Texto("SELECT COALESCE(CAST(ID_CLIENTE AS VARCHAR(10)), '-') || '/' || COALESCE(CPF_CNPJ, '-') "
                 "FROM CF_CUPOM WHERE COO = " + std::to_string(coo) + " AND SERIAL = '" + serial + "'");
  }
};

TEST_F(DispensaTest, ADispensedVoucherClosesAndItsCouponLosesTheCustomer) {
  ASSERT_TRUE(finance::DispensarDivida(Dm(), 10, 40));
  // Dispensing sets the balance to zero and changes TIPO from V to E; the row itself stays.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 10 AND SALDO = 0 AND TIPO = 'E'"), 1);
  db::TQuery q(Conn());
  q.SetSQL("SELECT DATA_DISPENSA FROM TNOTADUPLICATA WHERE HANDLE = 10");
  q.Open();
  EXPECT_EQ(q.FieldByName("DATA_DISPENSA").AsDateTime(), Hoje());
  EXPECT_EQ(Cupom("A"), "-/-");
  EXPECT_EQ(Cupom("B"), "40/12345678909");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO WHERE DADOS = '10' AND TABELA = 'TNOTADUPLICATA'"), 1);
  // Already dispensed: nothing more happens.
  EXPECT_FALSE(finance::DispensarDivida(Dm(), 10, 40));
}

TEST_F(DispensaTest, AVoucherWithoutCouponTouchesNoSaleAndAnotherCustomersIsRefused) {
  // Voucher 11 belongs to customer 41. Asking for it as customer 40 returns false and does not
  // throw, and the balance stays at 20.
  EXPECT_FALSE(finance::DispensarDivida(Dm(), 11, 40));
  EXPECT_EQ(Contar("SELECT SALDO FROM TNOTADUPLICATA WHERE HANDLE = 11"), 20);
  ASSERT_TRUE(finance::DispensarDivida(Dm(), 11, 41));
  // The coupon numbered 0 belongs to the same customer and still keeps its data.
  EXPECT_EQ(Cupom("A", 0), "41/11122233344");
}

TEST_F(DispensaTest, AFailedCouponUpdateLeavesTheDebtOpen) {
  // Refuses every update of a coupon. Clearing the coupon is part of the dispensing, so this
  // failure must also undo the closing of the debt and its change log row.
  RecusarInsercao("CF_CUPOM", "1 = 1", "UPDATE");
  EXPECT_ANY_THROW(finance::DispensarDivida(Dm(), 10, 40));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 10 AND SALDO = 80 AND TIPO = 'V'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO"), 0);
}

TEST_F(RecebiveisTest, EachStatusWordHasItsEffect) {
  struct Caso {
    const char* status;
    TEfeitoSincronizacao efeito;
    const char* linha;  // STATUS/SALDO/TIPO afterwards
    int replicacoes;
  };
  // Of these words, only "canceled" closes the instalment, with balance 0 and type E. "new"
  // changes nothing, so the row keeps "waiting" and no change is logged; the others only replace
  // the status.
  for (const Caso& c : {Caso{"waiting", TEfeitoSincronizacao::Status, "waiting/150/V", 1},
                        Caso{"unpaid", TEfeitoSincronizacao::Status, "unpaid/150/V", 1},
                        Caso{"refunded", TEfeitoSincronizacao::Status, "refunded/150/V", 1},
                        Caso{"contested", TEfeitoSincronizacao::Status, "contested/150/V", 1},
                        Caso{"canceled", TEfeitoSincronizacao::Cancelado, "canceled/0/E", 1},
                        Caso{"new", TEfeitoSincronizacao::Nenhum, "waiting/150/V", 0}}) {
    // Boleto inserts the same handle each time and the counts below cover whole tables, so each
    // case starts from empty ones.
    Conn().ExecSQL("DELETE FROM TNOTADUPLICATA");
    Conn().ExecSQL("DELETE FROM REPLICACAO");
    const TBoletoLinha linha = Boleto();
    EXPECT_EQ(Sincronizar(linha, {{"charge_id", 1001}, {"status", c.status}}), c.efeito) << c.status;
    // The balance is cast to an integer first so that it reads "150", without decimals.
    EXPECT_EQ(Texto("SELECT STATUS || '/' || CAST(CAST(SALDO AS INTEGER) AS VARCHAR(10)) || '/' || TIPO "
                    "FROM TNOTADUPLICATA"),
              c.linha)
        << c.status;
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO"), c.replicacoes) << c.status;
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_REC"), 0) << c.status;
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE DATA_DISPENSA IS NOT NULL"), 0);
}

TEST_F(RecebiveisTest, APaidChargeRecordsTheProvidersValueAndDateOnce) {
  const TBoletoLinha linha = Boleto();
  // The paid value is in cents: 14990 is 149,90, deliberately not the instalment's 150, so the
  // test can tell which of the two was recorded.
  const json pago = {{"charge_id", 1001}, {"status", "paid"}, {"paid_value", 14990}, {"paid_at", "2025-03-08"}};
  EXPECT_EQ(Sincronizar(linha, pago), TEfeitoSincronizacao::Pago);
  // The same reading again (a list not refreshed yet) records nothing more.
  EXPECT_EQ(Sincronizar(linha, pago), TEfeitoSincronizacao::JaPago);
  // A paid instalment keeps type V, unlike a cancelled or dispensed one, and its balance goes to 0
  // although 0,10 less was paid.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE STATUS = 'paid' AND SALDO = 0 AND TIPO = 'V'"), 1);
  EXPECT_EQ(Contar("SELECT CAST(VALOR_PAG_ULT * 100 AS INTEGER) FROM TNOTADUPLICATA"), 14990);
  db::TQuery q(Conn());
  q.SetSQL("SELECT * FROM TNOTADUPLICATA_REC");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("HANDLE").AsInteger(), 900);
  EXPECT_EQ(q.FieldByName("SEQUENCIAL").AsInteger(), 1);
  // The payment date is the provider's paid_at, while DATA_VENDA in the same row is today.
  EXPECT_EQ(q.FieldByName("DATA_PAG_ULT").AsDateTime(), TDateTime::EncodeDate(2025, 3, 8));
  EXPECT_EQ(q.FieldByName("DATA_VENDA").AsDateTime(), Hoje());
  EXPECT_EQ(q.FieldByName("FLAG_ENTRADA").AsString(), "S");
  EXPECT_EQ(q.FieldByName("TBANCO").AsInteger(), 4);
  // The payment is logged under its instalment's handle. One entry per table after two calls shows
  // that the second reading wrote nothing at all.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO WHERE TABELA = 'TNOTADUPLICATA_REC' AND DADOS = '900'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO WHERE TABELA = 'TNOTADUPLICATA' AND DADOS = '900'"), 1);
}

TEST_F(RecebiveisTest, ASettledChargeWithoutProviderValueTakesTheInstalments) {
  const TBoletoLinha linha = Boleto();
  // The reply has neither value nor date, so the payment falls back to the instalment's own 150
  // and to today. "settled" counts as paid, just like "paid".
  EXPECT_EQ(Sincronizar(linha, {{"charge_id", 1001}, {"status", "settled"}}), TEfeitoSincronizacao::Pago);
  EXPECT_EQ(Contar("SELECT CAST(VALOR_PAG_ULT AS INTEGER) FROM TNOTADUPLICATA WHERE STATUS = 'settled'"), 150);
  db::TQuery q(Conn());
  q.SetSQL("SELECT DATA_PAG_ULT FROM TNOTADUPLICATA");
  q.Open();
  EXPECT_EQ(q.FieldByName("DATA_PAG_ULT").AsDateTime(), Hoje());
}

TEST_F(RecebiveisTest, AFailedPaymentRowLeavesTheInstalmentOpen) {
  const TBoletoLinha linha = Boleto();
  // With no condition given, every payment row is refused. The new status and balance and the
  // change log must be undone with it, or the instalment would look paid with no payment recorded.
  RecusarInsercao("TNOTADUPLICATA_REC");
  EXPECT_ANY_THROW(Sincronizar(linha, {{"charge_id", 1001}, {"status", "paid"}}));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE STATUS = 'waiting' AND SALDO = 150"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO"), 0);
}

// A second station: its own data module and connection on the same database.
class DuasEstacoesTest : public RecebiveisTest {
protected:
  // Builds a station with its own connection to the same database. LerDataHoje loads the module's
  // current date, which a payment without a provider date relies on.
  std::unique_ptr<core::Tdm> Estacao() {
    auto dm = std::make_unique<core::Tdm>();
    dm->vCaminho = TempFolder();
    dm->Conexao.SetParams(MainParams());
    dm->Conexao.Open();
    dm->RESTDataBase.Open("", 0, "", "");
    dm->TermOnline = true;
    dm->LerDataHoje();
    return dm;
  }
};

TEST_F(DuasEstacoesTest, TwoStationsReadingAPaidChargeAtOnceWriteOnePayment) {
  if (Engine() != db::TEngine::PostgreSQL) GTEST_SKIP() << "two writers at once need a database server";
  const TBoletoLinha linha = Boleto();
  const json pago = {{"charge_id", 1001}, {"status", "paid"}, {"paid_value", 15000}};
  // Both stations are opened before any thread starts, so the threads compete only in the
  // synchronisation.
  std::vector<std::unique_ptr<core::Tdm>> estacoes;
  for (int i = 0; i < 2; ++i) estacoes.push_back(Estacao());
  // One round could pass by luck of timing, so the race is run five times.
  for (int rodada = 0; rodada < 5; ++rodada) {
    // Sized beforehand: each thread writes only its own element, so no lock is needed, and the
    // results are read after both joins.
    std::vector<TEfeitoSincronizacao> efeitos(2);
    std::vector<std::thread> leituras;
    for (int i = 0; i < 2; ++i)
      leituras.emplace_back([&, i] { efeitos[i] = Sincronizar(linha, pago, estacoes[i].get()); });
    for (std::thread& t : leituras) t.join();
    // Either station may win, so the test counts the outcomes instead of expecting them in order.
    EXPECT_EQ(std::count(efeitos.begin(), efeitos.end(), TEfeitoSincronizacao::Pago), 1) << rodada;
    EXPECT_EQ(std::count(efeitos.begin(), efeitos.end(), TEfeitoSincronizacao::JaPago), 1) << rodada;
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_REC"), 1) << rodada;
    // Open again for the next round, as an unpaid charge.
    Conn().ExecSQL("DELETE FROM TNOTADUPLICATA_REC");
    // TIPO needs no reset because a payment leaves it as V.
    Conn().ExecSQL("UPDATE TNOTADUPLICATA SET SALDO = 150, STATUS = 'waiting', VALOR_PAG_ULT = NULL, "
                   "DATA_PAG_ULT = NULL");
  }
}

TEST_F(DuasEstacoesTest, AStaleListAtASecondStationWritesNoSecondPayment) {
  // Read before the first payment, this line still describes an open instalment when the second
  // station uses it. The JaPago answer therefore has to come from the row in the database. The
  // calls run one after the other, so this test needs no particular engine.
  const TBoletoLinha linha = Boleto();
  auto outra = Estacao();
  const json pago = {{"charge_id", 1001}, {"status", "paid"}};
  EXPECT_EQ(Sincronizar(linha, pago), TEfeitoSincronizacao::Pago);
  EXPECT_EQ(Sincronizar(linha, pago, outra.get()), TEfeitoSincronizacao::JaPago);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_REC"), 1);
}

}  // namespace
