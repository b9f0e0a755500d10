// The financial movements with their chained balances, entered through the
// entry dialog and recalculated, and the panel of items due today or earlier.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include "core/screens/base/GridDados.h"
#include "core/tests/DataModuleFixture.h"
#include "finance/ledger/screens/FormLancamentoFinanceiro.h"
#include "finance/receivables/screens/PecasFinanceiro.h"
#include "fuel/dmPlanilha.h"
#include "platform/rtl/Format.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::TDateTime;

// Two groups and two account codes are the least that lets the tests tell one chain of balances
// from another. The entry dialog and the movement screen are both built on the `planilha` module,
// which is released before the base fixture is torn down.
class FinanceiroTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL) VALUES (1, 'POSTO')");
    Dm().FEmpresa = 1;
    Conn().ExecSQL("INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (1, 'COMBUSTIVEIS'), (2, 'LOJA')");
    Conn().ExecSQL("INSERT INTO PLANOS_CONTA (CODIGO, DESCRICAO) VALUES (10, 'VENDAS'), (20, 'TARIFAS')");
    SeguirChaves("GRUPOSGERAL");
    planilha = std::make_unique<fuel::Tdmplanilha>(Dm());
  }
  void TearDown() override {
    planilha.reset();
    DataModuleTest::TearDown();
  }
  // One row typed into the entry dialog.
  void Lancar(finance::TFOrmLancamentoFinanceiroIncluir& d, int grupo, TDateTime data, int codigo, double credito,
              double debito) {
    // The group is selected by its key, stored as the entry's data, and not by its position in the
    // combo. EditContaExit then looks the code up, as leaving the field would, and has to run
    // before the row is confirmed.
    d.cbxGrupo->setCurrentIndex(d.cbxGrupo->findData(grupo));
    finance::MostrarData(*d.EditData, data);
    d.EditConta->setText(QString::number(codigo));
    d.EditContaExit();
    d.Valor_c->setValue(credito);
    d.Valor_d->setValue(debito);
    d.btnConfirmaClick();
  }
  // "code/group dd: before -> after" of every row, in date and key order.
  std::vector<std::string> Saldos() {
    db::TQuery q(Conn());
    q.SetSQL("SELECT * FROM FINANCEIRO_MOV ORDER BY DATA, ID");
    // Declares DATA as a date before the query opens, because the loop reads it with AsDateTime
    // and formats its day.
    q.SetFieldType("DATA", db::TFieldType::DateTime);
    q.Open();
    std::vector<std::string> linhas;
    for (q.First(); !q.Eof(); q.Next())
      linhas.push_back(q.FieldByName("CODIGO").AsString() + "/" + q.FieldByName("ID_GRUPO_GERAL").AsString() + " " +
                       rtl::FormatDateTime("dd", q.FieldByName("DATA").AsDateTime()) + ": " +
                       rtl::FormatFloat("0", q.FieldByName("SALDO_ANT").AsFloat()) + " -> " +
                       rtl::FormatFloat("0", q.FieldByName("SALDO_ATUAL").AsFloat()));
    return linhas;
  }
  testing_ui::MessageRecorder mensagens;
  std::unique_ptr<fuel::Tdmplanilha> planilha;
};

// A chain is made of the rows with the same code and group, ordered by date and then by key. Each
// row starts from the balance the previous one left, and its own balance is that plus the credit
// minus the debit. The first steps check the refusals: no group, then no date, then an unknown
// code.
TEST_F(FinanceiroTest, BalancesChainPerCodeAndGroupInDateAndKeyOrder) {
  finance::TFOrmLancamentoFinanceiroIncluir d(Dm(), *planilha);
  d.show();
  d.btnConfirmaClick();
  EXPECT_TRUE(mensagens.Saw("Favor informar o grupo"));
  d.cbxGrupo->setCurrentIndex(1);
  d.btnConfirmaClick();
  EXPECT_TRUE(mensagens.Saw("Favor informar a Data"));
  d.EditConta->setText("99");
  d.EditContaExit();
  EXPECT_TRUE(mensagens.Saw("Código da conta não encontrado!"));

  const TDateTime dia1 = TDateTime::EncodeDate(2025, 5, 1), dia2 = dia1.IncDay(1), dia3 = dia1.IncDay(2);
  Lancar(d, 1, dia1, 10, 100, 0);
  Lancar(d, 1, dia2, 10, 0, 30);
  Lancar(d, 1, dia2, 10, 5, 0);   // the same day: chained after the earlier row
  Lancar(d, 2, dia2, 10, 40, 0);  // another group: a chain of its own
  Lancar(d, 1, dia3, 20, 7, 0);   // another code
  // This row has the highest key but the earliest date, so it goes in after the first row: 100 + 1
  // gives 101. The rows of day 2 must then be rewritten, to 101 - 30 = 71 and 71 + 5 = 76, while
  // the chains of group 2 and code 20 stay as they are.
  Lancar(d, 1, dia1, 10, 1, 0);   // typed late for the first day: the later rows follow
  EXPECT_EQ(d.EditConta->text(), QString());  // ready for the next row, group and date kept
  EXPECT_EQ(d.cbxGrupo->currentData().toInt(), 1);
  using V = std::vector<std::string>;
  EXPECT_EQ(Saldos(), (V{"10/1 01: 0 -> 100", "10/1 01: 100 -> 101", "10/1 02: 101 -> 71", "10/1 02: 71 -> 76",
                         "10/2 02: 0 -> 40", "20/1 03: 0 -> 7"}));
  // The description was never typed; it comes from the account plan through the code.
  EXPECT_EQ(Conn().ExecScalar("SELECT DESCRICAO FROM FINANCEIRO_MOV WHERE CODIGO = 20").AsString(), "TARIFAS");
}

// Rows inserted by plain SQL keep their zero balances until the calculation runs, which is what
// makes its effect visible. The period has to be set and loaded first, because the calculation
// works on the listed rows.
TEST_F(FinanceiroTest, CalcularChainsTheListedRowsAgain) {
  for (int d = 1; d <= 3; ++d)
    Conn().ExecSQL("INSERT INTO FINANCEIRO_MOV (DATA, CODIGO, ID_GRUPO_GERAL, CREDITO, DEBITO, SALDO_ANT, "
                   "SALDO_ATUAL) VALUES (:D, 10, 1, 10, 0, 0, 0)",
                   {{"D", TDateTime::EncodeDate(2025, 5, d)}});
  finance::TFormLancamentoFinanceiro tela(Dm(), *planilha);
  tela.show();
  finance::MostrarData(*tela.Data1, TDateTime::EncodeDate(2025, 5, 1));
  finance::MostrarData(*tela.data2, TDateTime::EncodeDate(2025, 5, 31));
  tela.btnNextClick();
  ASSERT_EQ(planilha->FINANCEIRO_MOV.RecordCount(), 3);
  tela.CalcularClick();
  EXPECT_TRUE(mensagens.Saw("Movimento calculado com sucesso!"));
  // Each row credits 10, so the chain runs 0 + 10 = 10, then 20, then 30.
  EXPECT_EQ(Saldos(), (std::vector<std::string>{"10/1 01: 0 -> 10", "10/1 02: 10 -> 20", "10/1 03: 20 -> 30"}));
  // A credit changed in the grid carries through the later rows.
  db::TTable& mov = planilha->FINANCEIRO_MOV;
  // The change goes through the module's table and not through SQL, because posting there is what
  // chains the balances again. Raising the first credit from 10 to 50 moves all three balances up
  // by 40.
  mov.First();
  mov.Edit();
  mov.FieldByName("CREDITO").SetAsFloat(50);
  mov.Post();
  EXPECT_EQ(Saldos(), (std::vector<std::string>{"10/1 01: 0 -> 50", "10/1 02: 50 -> 60", "10/1 03: 60 -> 70"}));
  // The credits now add up to 50 + 10 + 10 = 70, so the totals line has followed the change as
  // well.
  EXPECT_NE(tela.LabelTotais->text().indexOf(QStringLiteral("Crédito: 70,00")), -1);
}

TEST_F(FinanceiroTest, ThePanelListsWhatIsDueTodayOrEarlierAndStillOpen) {
  // Today is taken from the data module and not from the local clock, and its time is dropped so
  // that the due dates are whole days.
  const TDateTime hoje = Dm().sqlDataHojedata().AsDateTime().DateOnly();
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (1, 1, 'CLIENTE'), (2, 2, 'FORNECEDOR')");
  int handle = 0;
  const auto parcela = [this, &handle](const char* numero, int cliente, TDateTime venc, double saldo) {
    Conn().ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, FK_CLIENTE, DVENCIMENTO, NVALOR, SALDO) VALUES "
                   "(:H, :N, :C, :V, 100, :S)",
                   {{"H", ++handle}, {"N", numero}, {"C", cliente}, {"V", venc.ToIsoDate()}, {"S", saldo}});
  };
  // Only the first row meets every condition. Each of the others fails exactly one: the balance is
  // zero, the party is a supplier (TIPO_CAD 2), or the due date is tomorrow.
  parcela("HOJE", 1, hoje, 100);
  parcela("PAGA", 1, hoje, 0);
  parcela("FORN", 2, hoje, 100);
  parcela("AMANHA", 1, hoje.IncDay(1), 100);
  const auto despesa = [this](const char* ref, TDateTime venc, bool pago) {
    Conn().ExecSQL("INSERT INTO DESPESAS_MOVIMENTO (REFERENCIA, DATA, VALOR, DATA_PAG) VALUES (:R, :D, 10, :P)",
                   {{"R", ref}, {"D", venc.ToIsoDate()}, {"P", pago ? rtl::Variant(venc.ToIsoDate()) : rtl::Variant()}});
  };
  // A whole month overdue and still listed: the panel reaches back at least that far for unpaid
  // items.
  despesa("VENCIDA", hoje.IncMonth(-1), false);
  despesa("PAGA", hoje.IncDay(-1), true);
  despesa("AMANHA", hoje.IncDay(1), false);
  finance::TFormInfFinanceira painel(Dm());
  painel.show();
  painel.AguardarAcoes();
  ASSERT_EQ(painel.sqldespesa.RecordCount(), 1);
  EXPECT_EQ(painel.sqldespesa.FieldByName("REFERENCIA").AsString(), "VENCIDA");
  ASSERT_EQ(painel.sqlReceita.RecordCount(), 1);
  EXPECT_EQ(painel.sqlReceita.FieldByName("CNUMERO").AsString(), "HOJE");
  EXPECT_EQ(painel.sqlReceita.FieldByName("RAZAOSOCIAL").AsString(), "CLIENTE");
  // Money and days as the grids show them.
  const std::string dia = rtl::FormatDateTime("dd/mm/yyyy", hoje);
  // Looks the column up by its visible title and reads the text shown in the first row. A missing
  // or hidden column yields a marker text, so the comparison fails with a readable value.
  const auto celula = [](core::TGridDados& grade, const char* titulo) {
    const QAbstractItemModel& m = *grade.model();
    for (int c = 0; c < m.columnCount(); ++c)
      if (!grade.isColumnHidden(c) && m.headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(titulo))
        return m.index(0, c).data().toString().toStdString();
    return std::string("<no column>");
  };
  EXPECT_EQ(celula(*painel.gDespesas, "Vencimento"), rtl::FormatDateTime("dd/mm/yyyy", hoje.IncMonth(-1)));
  EXPECT_EQ(celula(*painel.gDespesas, "Valor"), "10,00");
  EXPECT_EQ(celula(*painel.gReceitas, "Vencimento"), dia);
  EXPECT_EQ(celula(*painel.gReceitas, "Valor Original"), "100,00");
  EXPECT_EQ(celula(*painel.gReceitas, "Saldo Devedor"), "100,00");
  // Every column of both lists is seen whole without scrolling sideways.
  for (core::TGridDados* grade : {painel.gDespesas, painel.gReceitas})
    EXPECT_LE(grade->horizontalHeader()->length(), grade->viewport()->width()) << grade->objectName().toStdString();
}

}  // namespace
