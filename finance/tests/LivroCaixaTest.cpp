// The cash book of a seeded month against figures worked out by hand: the
// days, the movements of a day, the running account balances, the manual
// entry (server time, the user) and the printed month read back from its PDF.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include "core/tests/DataModuleFixture.h"
#include "finance/ledger/screens/FormLivroCaixa.h"
#include "core/screens/base/GridDados.h"
#include "finance/receivables/screens/PecasFinanceiro.h"
#include "platform/ui/DataSetModel.h"
#include "platform/report/PdfExport.h"
#include "platform/report/Report.h"
#include "platform/rtl/Format.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::TDateTime;

class LivroCaixaTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, CNPJ, CIDADE, UF) VALUES "
                   "(1, 'POSTO TRUMO LTDA', '11444777000161', 'CURITIBA', 'PR')");
    Dm().FEmpresa = 1;
    Dm().FIDUsuario = 9;
    Conn().ExecSQL("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (1, 'BANCO A'), (2, 'CAIXA B')");
    Conn().ExecSQL("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (1, 'DINHEIRO'), (2, 'PIX')");
    for (const char* t : {"CONTAS", "TIPOS_PAG"}) SeguirChaves(t);
    // March 2025: A +100 on the 3rd, A -30 and B +50 on the 5th, B -50 and an
    // exit without account on the 20th; April: A +10 on the 2nd.
    Mov(2025, 3, 3, "ENTRADA", 1, 100, "VENDA");
    Mov(2025, 3, 5, "SAÍDA", 1, 30, "LUZ");
    Mov(2025, 3, 5, "ENTRADA", 2, 50, "TROCO");
    Mov(2025, 3, 20, "SAÍDA", 2, 50, "DEPOSITO");
    Mov(2025, 3, 20, "SAÍDA", 0, 999, "SEM CONTA");
    Mov(2025, 4, 2, "ENTRADA", 1, 10, "ABRIL");
  }
  void Mov(int a, int m, int d, const char* op, int conta, double valor, const char* hist) {
    Conn().ExecSQL("INSERT INTO LIVROCAIXA (DATA, HORA, OPERACAO, HISTORICO, ID_CONTA, VALOR, DESC_FORMA) VALUES "
                   "(:DATA, :DATA, :OP, :HIST, :CONTA, :VALOR, 'DINHEIRO')",
                   {{"DATA", TDateTime::EncodeDate(a, m, d)},
                    {"OP", op},
                    {"HIST", hist},
                    {"CONTA", conta ? rtl::Variant(conta) : rtl::Variant()},
                    {"VALOR", valor}});
  }
  std::unique_ptr<finance::TFormLivroCaixa> Tela(int mes = 3, int ano = 2025) {
    auto t = std::make_unique<finance::TFormLivroCaixa>(Dm());
    t->show();
    t->AguardarAcoes();
    t->EditMes->setValue(mes);
    t->EditAno->setValue(ano);
    return t;
  }
  // The balances of the chosen day as "ACCOUNT=balance".
  static std::vector<std::string> Saldos(finance::TLivroCaixa& livro) {
    std::vector<std::string> s;
    for (livro.sqlSaldo.First(); !livro.sqlSaldo.Eof(); livro.sqlSaldo.Next())
      s.push_back(livro.sqlSaldo.FieldByName("DESCRICAO").AsString() + "=" +
                  rtl::FormatFloat("0.00", livro.sqlSaldo.FieldByName("SALDO").AsFloat()));
    return s;
  }
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
};

using V = std::vector<std::string>;

TEST_F(LivroCaixaTest, TheMonthsDaysAndTheBalancesAtTheEndOfEachDay) {
  auto t = Tela();
  finance::TLivroCaixa& livro = t->Livro;
  std::vector<int> dias;
  for (livro.sqlMov.First(); !livro.sqlMov.Eof(); livro.sqlMov.Next())
    dias.push_back(static_cast<int>(livro.sqlMov.FieldByName("DIA").AsInteger()));
  EXPECT_EQ(dias, (std::vector<int>{3, 5, 20}));
  livro.sqlMov.First();
  EXPECT_EQ(Saldos(livro), (V{"BANCO A=100,00"}));
  EXPECT_EQ(Dm().LIVROCAIXA.RecordCount(), 1);
  livro.sqlMov.Next();
  EXPECT_EQ(Saldos(livro), (V{"BANCO A=70,00", "CAIXA B=50,00"}));
  // The balances grid shows money.
  QAbstractItemModel* saldos = t->gSaldo->model();
  const int coluna = static_cast<ui::TDataSetModel*>(saldos)->ColumnOfField("SALDO");
  EXPECT_EQ(saldos->data(saldos->index(1, coluna)).toString(), QStringLiteral("50,00"));
  // The day's movements by operation: the entry before the exit.
  EXPECT_EQ(Dm().LIVROCAIXA.RecordCount(), 2);
  Dm().LIVROCAIXA.First();
  EXPECT_EQ(Dm().LIVROCAIXA.FieldByName("OPERACAO").AsString(), "ENTRADA");
  livro.sqlMov.Next();
  // Equal entries and exits of an account give 0, not a folded row; a
  // movement without an account counts in no balance.
  EXPECT_EQ(Saldos(livro), (V{"BANCO A=70,00", "CAIXA B=0,00"}));
  // A later month carries the balances on.
  t->EditMes->setValue(4);
  EXPECT_EQ(Saldos(livro), (V{"BANCO A=80,00", "CAIXA B=0,00"}));
  // The filter narrows the day's movements by their description.
  t->EditMes->setValue(3);
  livro.sqlMov.Last();
  t->Edit1->setText("SEM");
  EXPECT_EQ(Dm().LIVROCAIXA.RecordCount(), 1);
  EXPECT_EQ(Dm().LIVROCAIXA.FieldByName("HISTORICO").AsString(), "SEM CONTA");
}

// In a window of a 1280 x 800 display every column of the day's movements is
// whole: the description takes what the others leave, no sideways scroll.
TEST_F(LivroCaixaTest, TheMovementsFitA1280PixelWindow) {
  auto t = Tela();
  t->resize(1280, 760);
  QApplication::processEvents();
  ASSERT_GT(Dm().LIVROCAIXA.RecordCount(), 0);
  EXPECT_EQ(t->gMovimento->horizontalScrollBar()->maximum(), 0);
  EXPECT_LE(t->gMovimento->horizontalHeader()->length(), t->gMovimento->viewport()->width());
  const int historico = t->gMovimento->Modelo()->ColumnOfField("HISTORICO");
  EXPECT_GE(t->gMovimento->columnWidth(historico), 100) << "the description is not squeezed out";
}

// The manual entry opens over the cash book framed as the other dialogs: its
// caption in the title bar and the "X" that closes it without an entry.
TEST_F(LivroCaixaTest, TheManualEntryShowsItsCaptionAndItsX) {
  auto t = Tela();
  finance::TFormIncluirMovimento d(Dm(), t->Livro, 3, 2025, t.get());
  d.show();
  QApplication::processEvents();
  bool titulo = false;
  for (QLabel* rotulo : d.findChildren<QLabel*>())
    titulo = titulo || (rotulo->text() == QString::fromUtf8("Inclusão Manual") && rotulo->isVisible());
  EXPECT_TRUE(titulo);
  auto* fechar = d.findChild<QToolButton*>("SpeedButton1");
  ASSERT_NE(fechar, nullptr);
  EXPECT_TRUE(fechar->isVisible());
  fechar->click();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.isVisible());
}

TEST_F(LivroCaixaTest, TheManualEntryIsCheckedAndTakesTheServersTimeAndTheUser) {
  struct Caso {
    finance::TMovimentoManual m;
    const char* mensagem;
  };
  finance::TMovimentoManual ok{"ENTRADA", TDateTime::EncodeDate(2025, 3, 9), 1, "pix", "APORTE", 25};
  auto com = [ok](auto muda) {
    finance::TMovimentoManual m = ok;
    muda(m);
    return m;
  };
  const Caso casos[] = {
      {com([](auto& m) { m.Operacao.clear(); }), "Favor preencher a operação"},
      {com([](auto& m) { m.Data.reset(); }), "Favor preencher a Data"},
      {com([](auto& m) { m.Data = TDateTime::EncodeDate(2025, 4, 1); }), "Data inválida"},
      {com([](auto& m) { m.IdConta = 0; }), "Favor preencher a Conta"},
      {com([](auto& m) { m.Forma.clear(); }), "Favor preencher a Forma"},
      {com([](auto& m) { m.Historico = " "; }), "Favor preencher o Histórico"},
      {com([](auto& m) { m.Valor = 0; }), "Favor preencher o Valor"},
  };
  for (const Caso& c : casos) EXPECT_EQ(finance::ValidarMovimento(c.m, 3, 2025)->Mensagem, c.mensagem);
  EXPECT_FALSE(finance::ValidarMovimento(ok, 3, 2025));

  auto t = Tela();
  modais.On<finance::TFormIncluirMovimento>([](finance::TFormIncluirMovimento& d) {
    d.show();
    d.cbxOp->setCurrentIndex(0);
    finance::MostrarData(*d.data, TDateTime::EncodeDate(2025, 3, 9));
    d.cbxConta->setCurrentIndex(d.cbxConta->findText("BANCO A"));
    d.cbxForma->setCurrentIndex(d.cbxForma->findText("PIX"));
    d.EditHistorico->setText("APORTE");
    d.EdValor->setValue(0);
    d.Ac_SalvarExecute();  // refused: no value
    d.EdValor->setValue(25);
    d.Ac_SalvarExecute();
    return d.result();
  });
  t->Ac_Incluir->trigger();
  EXPECT_TRUE(mensagens.Saw("Favor preencher o Valor"));
  db::TQuery q(Conn());
  q.SetSQL("SELECT * FROM LIVROCAIXA WHERE HISTORICO = 'APORTE'");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("ID_USUARIO").AsInteger(), 9);
  EXPECT_EQ(q.FieldByName("ID_FORMA").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("DESC_FORMA").AsString(), "PIX");
  const double agora = TDateTime::Now().TimeOnly().Value();
  EXPECT_NEAR(q.FieldByName("HORA").AsDateTime().TimeOnly().Value(), agora, 120.0 / 86400);
  EXPECT_GT(CountAudit("TABELA = 'LIVROCAIXA' AND OPERACAO = 'INCLUSÃO'"), 0);
  // The view goes back to the server's current month.
  EXPECT_EQ(t->EditMes->value(), TDateTime::Today().DecodeDate().month);
}

TEST_F(LivroCaixaTest, DeletingAsksAndIsAudited) {
  auto t = Tela();
  mensagens.Script({1});
  t->Ac_Excluir->trigger();
  EXPECT_TRUE(mensagens.Saw("Confirma exclusão do movimento?"));
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM LIVROCAIXA").AsInteger(), 6);
  mensagens.Script({0});
  t->Ac_Excluir->trigger();
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM LIVROCAIXA").AsInteger(), 5);
  EXPECT_GT(CountAudit("TABELA = 'LIVROCAIXA' AND OPERACAO = 'EXCLUSÃO'"), 0);
}

TEST_F(LivroCaixaTest, TheMonthPrintsByAccountAndOperationWithItsTotals) {
  auto t = Tela();
  const std::string pdf = TempFolder() + "/livro.pdf";
  t->Enviar = [&pdf](report::TReport& r) { report::ExportPdf(r.Prepare(), pdf); };
  t->Ac_Imprimir->trigger();
  const std::string texto = testing_support::PdfText(pdf);
  for (const char* s : {"LIVRO CAIXA MÊS 3 ANO 2025", "POSTO TRUMO LTDA", "Conta: BANCO A", "Conta: CAIXA B",
                        "Operação: ENTRADA", "Operação: SAÍDA", "DEPOSITO", "Quantidade Geral: 5",
                        "Total Geral: 1.229,00"})
    EXPECT_NE(texto.find(s), std::string::npos) << s;
  EXPECT_EQ(texto.find("ABRIL"), std::string::npos);
}

}  // namespace
