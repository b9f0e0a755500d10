// Cheques received: the list filter, the movement-date limits, deposits and
// returns each processed once (also when asked twice), a return's
// reversing entries and receivable, the screen's marks, questions and
// printout read back from its PDF.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "cashier/Cheques.h"
#include "cashier/screens/FormCheque.h"
#include "cashier/screens/FormChequeCad.h"
#include "platform/report/ReportOutput.h"
#include "registrations/tests/CadastroFixture.h"
#include "registrations/screens/EditoresCadastro.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

// The fixed "today" of these tests, passed in so that results do not depend on the clock. It is
// chosen on 31 March so that 30 days back is still 1 March and 31 days back is 29 February.
const rtl::TDateTime kHoje = rtl::TDateTime::EncodeDate(2024, 3, 31);

// Fixture whose five cheques cover the combinations of mark, customer, deposit and return that the
// tests pick from. Changing a seeded row shifts counts and totals in several tests at once.
class ChequesTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    Dm().FIDUsuario = 7;
    // The deposit test expects this id as ID_FORMA = 4 in the cash book, with the description in
    // capitals.
    Conn().ExecSQL("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (4, 'Cheque')");
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, TIPO_CAD) VALUES (50, 'TRANSPORTES X', 1)");
    Conn().ExecSQL("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (1, 'CAIXA')");
    Conn().ExecSQL("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (2, 'BANCO')");
    // 1 open and marked, 2 open and marked without customer, 3 deposited and
    // marked, 4 returned, 5 open and not marked.
    Cheque(1, "S", 50, "NULL", "NULL", 100);
    // No customer is stored as 0, not NULL. This is the row that blocks a return while it is
    // marked.
    Cheque(2, "S", 0, "NULL", "NULL", 40);
    Cheque(3, "S", 50, "'2024-03-20'", "NULL", 70);
    Cheque(4, "N", 50, "'2024-03-10'", "'2024-03-15'", 30);
    Cheque(5, "N", 50, "NULL", "NULL", 25);
    SeguirChaves("CHEQUES");
  }

  // Inserts one cheque. The two dates are pasted raw into the SQL, so the caller passes either
  // NULL or a date with its own quotes, while the flag is quoted here. The cheque number is "00"
  // plus the id, which is why cheque 2 shows up as 002 in messages.
  void Cheque(int id, const char* flag, int cliente, const char* deposito, const char* devolucao, double valor) {
    Conn().ExecSQL("INSERT INTO CHEQUES (ID, CONTA, CHEQUE, BANCO, VALOR, ID_CLIENTE, FLAG, DATA_CHEQUE, "
                   "DATA_DEPOSITO, DATA_DEVOLUCAO) VALUES (" +
                   std::to_string(id) + ", '55-1', '00" + std::to_string(id) + "', '001', " + std::to_string(valor) +
                   ", " + std::to_string(cliente) + ", '" + flag + "', '2024-03-01', " + deposito + ", " + devolucao +
                   ")");
  }

  // Runs the filter's condition as a real query. The condition text and its parameters come from
  // the same call and must be used together; the fixed order lets the result be compared as a
  // plain vector.
  std::vector<long long> Ids(const cashier::TFiltroCheques& f) {
    db::TParams p;
    const std::string condicao = cashier::CondicaoCheques(f, p);
    db::TQuery q(Conn());
    q.SetSQL("SELECT ID FROM CHEQUES WHERE " + condicao + " ORDER BY ID");
    q.Params() = p;
    q.Open();
    std::vector<long long> ids;
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsInteger());
    return ids;
  }

  // Script queues the answers for the questions to come, by position: 0 confirms and 1 is "NÃO".
  // Saw tells whether a text was shown.
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(ChequesTest, FilterBySituationPeriodAndCustomer) {
  // An empty date leaves that end of the period open, and customer 0 means no customer filter.
  struct Caso {
    const char* situacao;
    std::optional<rtl::TDateTime> de, ate;
    int cliente;
    std::vector<long long> esperados;
  };
  const auto d = [](int dia) { return rtl::TDateTime::EncodeDate(2024, 3, dia); };
  // Cheque 4 has both a deposit and a return date and is expected under DEVOLVIDO alone, so the
  // return outranks the deposit. In the last case the open cheques carry only their own date, 1
  // March, one day before the period begins.
  for (const Caso& c : {Caso{"TODOS", {}, {}, 0, {1, 2, 3, 4, 5}}, Caso{"EM ABERTO", {}, {}, 0, {1, 2, 5}},
                        Caso{"COMPENSADO", {}, {}, 0, {3}}, Caso{"DEVOLVIDO", {}, {}, 0, {4}},
                        Caso{"TODOS", {}, {}, 50, {1, 3, 4, 5}},
                        Caso{"COMPENSADO", d(15), d(25), 0, {3}},  // by the deposit's date
                        Caso{"DEVOLVIDO", d(16), d(25), 0, {}}, Caso{"EM ABERTO", d(2), d(25), 0, {}}}) {
    cashier::TFiltroCheques f;
    f.Situacao = c.situacao;
    f.Data1 = c.de;
    f.Data2 = c.ate;
    f.Cliente = c.cliente;
    EXPECT_EQ(Ids(f), c.esperados) << c.situacao;
  }
}

TEST_F(ChequesTest, MovementDateWithinTheLast30Days) {
  EXPECT_EQ(cashier::RecusaDataMovimento(std::nullopt, kHoje), "Favor informar a data de movimento.");
  // An empty text means the date is accepted. Both ends count: 1 March and today pass, while 29
  // February and 1 April are refused.
  EXPECT_EQ(cashier::RecusaDataMovimento(kHoje.IncDay(-30), kHoje), "");
  EXPECT_EQ(cashier::RecusaDataMovimento(kHoje, kHoje), "");
  EXPECT_EQ(cashier::RecusaDataMovimento(kHoje.IncDay(-31), kHoje), "Data movimento inválida.");
  EXPECT_EQ(cashier::RecusaDataMovimento(kHoje.IncDay(1), kHoje), "Data movimento inválida.");
}

TEST_F(ChequesTest, DepositIsProcessedOncePerCheque) {
  // The ids are only candidates: the function still looks at each row. Cheque 5 is open but not
  // marked, and 4 is neither marked nor open, so both are passed over.
  const std::vector<int> todos = {1, 2, 3, 4, 5};
  EXPECT_EQ(cashier::DepositarCheques(Dm(), todos, kHoje, 2), 2);  // 1 and 2; 3 was deposited already
  // Two entries for each of the two cheques: one out of account 1 and one into the account given
  // as the last argument.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA"), 4);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE ID_CHEQUE = 1 AND OPERACAO = 'ENTRADA' AND ID_CONTA = 2 "
                   "AND VALOR = 100 AND ID_FORMA = 4 AND DESC_FORMA = 'CHEQUE'"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE ID_CHEQUE = 1 AND OPERACAO = 'SAÍDA' AND ID_CONTA = 1 "
                   "AND HISTORICO = 'DEPÓSITO DE CHEQUE CONTA: 55-1 CHEQUE: 001'"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CHEQUES WHERE FLAG = 'S'"), 1);  // 3 keeps its mark
  // Processed twice (another station, the same marks): refused, nothing more written.
  Conn().ExecSQL("UPDATE CHEQUES SET FLAG = 'S' WHERE ID = 1");
  EXPECT_EQ(cashier::DepositarCheques(Dm(), todos, kHoje, 2), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA"), 4);
  // Still one log line after the second call, so a refused deposit is not logged.
  EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(*) FROM LOG WHERE FUNCAO = 'CHEQUE DEPOSITADO: 001 CONTA: 55-1 VALOR: "
                               "100,00'")
                .AsInteger(),
            1);
}

TEST_F(ChequesTest, ReturnWritesAReceivableAndReversesTheDeposit) {
  // A marked cheque without customer stops the whole return.
  EXPECT_THROW(
      {
        try {
          // Cheque 2 was never deposited, yet its mark and missing customer are enough to stop the
          // call.
          cashier::DevolverCheques(Dm(), {1, 2, 3}, kHoje);
        } catch (const std::runtime_error& e) {
          // EXPECT_THROW checks only the type, so the text is compared here and the exception is
          // thrown on for the outer check.
          EXPECT_STREQ(e.what(), "Favor informar o cliente do Cheque: 002");
          throw;
        }
      },
      std::runtime_error);
  // Cheque 3 could have been returned by itself, so this shows the call is all or nothing.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA"), 0);

  // Only cheque 1 goes through a deposit here, which gives it the two cash book entries that the
  // return has to reverse.
  ASSERT_EQ(cashier::DepositarCheques(Dm(), {1}, kHoje.IncDay(-2), 2), 1);
  // A return also takes marked cheques only, and the deposit has just removed the mark.
  Conn().ExecSQL("UPDATE CHEQUES SET FLAG = 'S' WHERE ID = 1");
  Conn().ExecSQL("UPDATE CHEQUES SET FLAG = 'N' WHERE ID = 2");
  EXPECT_EQ(cashier::DevolverCheques(Dm(), {1, 2, 3, 4, 5}, kHoje), 2);  // 1 (deposited) and 3 (deposited before)
  // The deposit's entries stay, each answered by its reversal: every account nets to 0.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE ID_CHEQUE = 1"), 4);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE ID_CHEQUE = 1 AND HISTORICO LIKE 'ESTORNO %'"), 2);
  // Account 2 received 100 from the deposit and gives 100 back in the reversal, so the signed sum
  // is 0.
  EXPECT_DOUBLE_EQ(Valor("SELECT SUM(CASE WHEN OPERACAO = 'ENTRADA' THEN VALOR ELSE -VALOR END) FROM LIVROCAIXA "
                         "WHERE ID_CONTA = 2")
                       .AsFloat(),
                   0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE ID_CHEQUE = 3"), 0);  // deposited elsewhere: nothing to reverse
  // The cheque keeps the key of the receivable made for it, and the row is looked up through that
  // link.
  const long long vale = Valor("SELECT ID_VALE FROM CHEQUES WHERE ID = 1").AsInteger();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = " + std::to_string(vale) +
                   " AND NVALOR = 100 AND SALDO = 100 AND FK_CLIENTE = 50 AND VALE = 'CHEQUE' AND TIPO = 'V' "
                   "AND CNUMERO = '1' AND FLAG_ENTRADA = 'N'"),
            1);
  // Returned twice: refused.
  Conn().ExecSQL("UPDATE CHEQUES SET FLAG = 'S' WHERE ID = 1");
  // The mark is back, so what stops the second return is the first one. The two receivables
  // counted next belong to cheques 1 and 3.
  EXPECT_EQ(cashier::DevolverCheques(Dm(), {1}, kHoje), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE ID_CHEQUE = 1"), 4);
}

TEST_F(ChequesTest, ScreenMarksAsksAndPrints) {
  cashier::TFormCheque tela(Dm(), Cad());
  tela.HojeEstacao = kHoje;
  std::string pdf;
  // Takes the place of showing the report: it writes the prepared report to a PDF and leaves the
  // path in pdf, where the end of the test reads it.
  tela.MostrarRelatorio = [&](report::TPreparedReport& r) {
    pdf = TempFolder() + "/cheques.pdf";
    report::TOutputRequest pedido;
    pedido.Kind = report::TOutputKind::Pdf;
    pedido.FileName = pdf;
    report::SendPrepared(r, pedido);
  };
  // The start reads no cheque: the screen reads the rows it lists.
  EXPECT_FALSE(Cad().Cheques_local.Active());
  tela.show();
  EXPECT_EQ(Cad().Cheques_local.RecordCount(), 3);  // the open ones
  // The click inverts each listed row instead of setting them all, so afterwards only cheque 5 is
  // marked. Cheque 3 is not listed and keeps its mark, hence the id list in the count.
  tela.ckMarcaTodosClick();                         // 1 and 2 were marked, 5 was not
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CHEQUES WHERE FLAG = 'S' AND ID IN (1, 2, 5)"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CHEQUES WHERE FLAG = 'S' AND ID = 5"), 1);

  // "NÃO" changes nothing; a date too old is refused; no account, no deposit.
  registrations::PorData(tela.EditDataMovimento, kHoje);
  mensagens_.Script({1});
  tela.btnConfirmaClick();
  // The question is now confirmed, so the refusal comes from the date: 31 days back is one too
  // many.
  registrations::PorData(tela.EditDataMovimento, kHoje.IncDay(-31));
  mensagens_.Script({0});
  tela.btnConfirmaClick();
  EXPECT_TRUE(mensagens_.Saw("Data movimento inválida."));
  registrations::PorData(tela.EditDataMovimento, kHoje);
  mensagens_.Script({0});
  tela.btnConfirmaClick();
  EXPECT_TRUE(mensagens_.Saw("Favor preencher a conta de destino."));
  // None of the three attempts so far may have written to the cash book.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA"), 0);
  tela.cbxConta->setCurrentIndex(tela.cbxConta->findText("BANCO"));
  mensagens_.Script({0});
  tela.btnConfirmaClick();
  EXPECT_TRUE(mensagens_.Saw("Depósito concluído!"));
  // Cheque 5 was the only marked one among the open cheques.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CHEQUES WHERE ID = 5 AND DATA_DEPOSITO IS NOT NULL"), 1);

  // A new cheque through its dialog, then the whole list printed.
  testing_ui::ModalAnswerer modais;
  // Answers the dialog when the screen opens it, so it must be registered before the click. Its
  // return value stands for the dialog's result.
  modais.On<cashier::TFormChequeCad>([](cashier::TFormChequeCad& d) {
    d.EditCheque->setText("009");
    d.EditValor->setText("12,50");
    d.btnSalvarClick();
    return d.result();
  });
  tela.AdvGlowButton4Click();
  // The amount typed with a decimal comma is stored as 12.5, and a new cheque starts unmarked.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CHEQUES WHERE CHEQUE = '009' AND VALOR = 12.5 AND FLAG = 'N' "
                   "AND DATA_CAD IS NOT NULL"),
            1);
  tela.AdvGlowButton1Click();  // "TODOS"
  EXPECT_EQ(Cad().Cheques_local.RecordCount(), 6);
  tela.AdvGlowButton6Click();
  const std::string texto = testing_support::PdfText(pdf);
  // The total covers all six cheques whatever their situation: 100 + 40 + 70 + 30 + 25 + 12,50 =
  // 277,50.
  for (const char* parte : {"Relatório de Cheques TODOS", "DT. Depós.", "TOTAL", "277,50"})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
}

}  // namespace
