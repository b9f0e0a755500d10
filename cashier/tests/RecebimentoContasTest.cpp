// Receipts of customer accounts on a database: each tender, the discount
// spread in cents, a partial payment and its remainder, overdue titles,
// refusals that write nothing, a failure half-way, credit notes, the change
// log, two stations settling one title, and the second copy of a receipt.

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <variant>

#include "cashier/screens/FormConsultaRecebimento.h"
#include "cashier/screens/FormRecebimento.h"
#include "cashier/RecebimentoContas.h"
#include "cashier/Sangria.h"
#include "cashier/tests/DiaCaixa.h"
#include "core/GridDados.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportOutput.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier::TLinhaRecebimento;
using cashier::TRecebimento;
using cashier_test::kDia;

// Gives each test one customer, 50, who owes 100,00 in two voucher titles. Linha and Receber build
// a request, ConcluirRecebimento carries it out, and the test reads back the titles, their payment
// rows, the tenders, the cash book, the change log and the audit log. The amounts in the tests
// rest on these titles: 60,00 and 40,00, settled in the order in which the request lists them.
class RecebimentoContasTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    Dm().FEmpresa = 1;
    Dm().FIDUsuario = 7;
    // Each tender type names the cash-book account it is booked to. Type 4, the credit note, has
    // account 0 and so produces no cash-book entry.
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (1, 'DINHEIRO', 2)");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (2, 'CHEQUE', 3)");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (3, 'CARTAO CREDITO', 5)");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (4, 'NOTA CREDITO', 0)");
    Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, CPF_CNPJ) VALUES (50, 'TRANSPORTES X', '11444777000161')");
    // Two vouchers of 60,00 and 40,00, due on the day and ten days later.
    Titulo(1, 60, kDia, "'VL1'", "345");
    Titulo(2, 40, kDia.IncDay(10), "NULL", "NULL");
    Sql("UPDATE NUMERADOR SET SEQUENCIAL = 100 WHERE TABELA = 'TNOTADUPLICATA'");  // past the seeded titles
  }

  // The due date is bound as a parameter, but vale and cupom are pasted into the statement as SQL
  // text: pass a quoted literal such as 'VL1', or NULL. NVALOR and SALDO get the same amount, so a
  // title starts fully open.
  void Titulo(int handle, double valor, rtl::TDateTime vencimento, const std::string& vale,
              const std::string& cupom) {
    db::TParams p;
    p.Add("V").SetAsDate(vencimento);
    Conn().ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, FK_CLIENTE, TIPO, "
                   "ID_CONTRIBUINTE, VALE, N_CUPOM) VALUES (" +
                       std::to_string(handle) + ", '1', :V, " + std::to_string(valor) + ", " + std::to_string(valor) +
                       ", 50, 'V', 1, " + vale + ", " + cupom + ")",
                   p);
  }

  // One tender of a receipt. Cheque details and credit notes are added by the test afterwards; the
  // default taxa of 0 stands for a tender without a card fee.
  static TLinhaRecebimento Linha(int forma, const char* descricao, int conta, double valor, double taxa = 0) {
    TLinhaRecebimento l;
    l.Forma = forma;
    l.Descricao = descricao;
    l.Conta = conta;
    l.Valor = valor;
    l.Taxa = taxa;
    return l;
  }

  // Builds a request that is valid by default. Valor is the money received without the discount,
  // so 90 with a discount of 10 settles the full 100.
  TRecebimento Receber(double valor, std::vector<TLinhaRecebimento> linhas, double desconto = 0,
                       std::vector<int> titulos = {1, 2}) {
    TRecebimento r;
    r.Cliente = 50;
    r.Valor = valor;
    r.Desconto = desconto;
    // The sum of both seeded titles. It stays 100 even if the test passes other titles, so a test
    // that needs another total sets it itself.
    r.TotalDevedor = 100;
    r.Titulos = std::move(titulos);
    r.Linhas = std::move(linhas);
    // The station's date is fixed to the day title 1 falls due, which leaves no title overdue and
    // keeps fines and interest out unless a test moves the date.
    r.HojeEstacao = kDia;
    return r;
  }

  // Nothing of a receipt was written.
  void NadaGravado() {
    EXPECT_DOUBLE_EQ(Valor("SELECT SUM(SALDO) FROM TNOTADUPLICATA"), 100);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA"), 2);
    for (const char* tabela : {"TNOTADUPLICATA_REC", "TNOTADUPLICATA_PAG", "LIVROCAIXA", "REPLICACAO"})
      EXPECT_EQ(Contar(std::string("SELECT COUNT(*) FROM ") + tabela), 0) << tabela;
    // The receipt number must be given back too, or a refused receipt would leave a gap in the
    // numbering.
    EXPECT_EQ(Contar("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = 'TRECEBIMENTO_SEQ'"), 0);
    EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(*) FROM LOG").AsInteger(), 0);
  }
};

TEST_F(RecebimentoContasTest, DiscountSpreadInCentsOverTitlesAndTenders) {
  // Change-log rows are written only while the terminal is online, and this test counts them.
  Dm().TermOnline = true;
  TLinhaRecebimento cheque = Linha(2, "CHEQUE", 3, 40);
  cheque.Banco = "001";
  cheque.Cheque = "000123";
  cheque.Predatado = kDia.IncDay(15);
  const auto recibo = cashier::ConcluirRecebimento(Dm(), Receber(90, {Linha(1, "DINHEIRO", 2, 50), cheque}, 10));

  EXPECT_EQ(recibo.Numero, 1);
  EXPECT_EQ(cashier::TituloRecibo(recibo.Numero), "1. RECIBO DE PAGAMENTO Nº 1");
  EXPECT_EQ(recibo.Nome, "TRANSPORTES X");
  ASSERT_EQ(recibo.Titulos.size(), 2u);
  EXPECT_EQ(recibo.Titulos[0].DOC, "CF: 345");
  EXPECT_EQ(recibo.Titulos[1].DOC, "") << "a title of no note is not labelled as one";
  // The discount follows the size of each title: 60 of 100 bears 6,00 and nets 54; 40 of 100 bears
  // 4,00 and nets 36.
  EXPECT_DOUBLE_EQ(recibo.Titulos[0].Valor, 54);
  EXPECT_DOUBLE_EQ(recibo.Titulos[1].Valor, 36);
  EXPECT_DOUBLE_EQ(recibo.Titulos[0].DESCONTO + recibo.Titulos[1].DESCONTO, 10);
  EXPECT_DOUBLE_EQ(Valor("SELECT NVALOR FROM TNOTADUPLICATA_REC WHERE HANDLE = 1 AND SEQUENCIAL = 1"), 54);
  EXPECT_DOUBLE_EQ(Valor("SELECT NVALOR FROM TNOTADUPLICATA_REC WHERE HANDLE = 2 AND SALDO = 0"), 36);
  EXPECT_DOUBLE_EQ(Valor("SELECT SUM(SALDO) FROM TNOTADUPLICATA"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA"), 2);  // no remainder
  // 10,00 over 50 and 40: 5,56 and 4,44, adding up to the discount.
  EXPECT_DOUBLE_EQ(Valor("SELECT DESCONTO FROM TNOTADUPLICATA_PAG WHERE ID_FORMA = 1"), 5.56);
  EXPECT_DOUBLE_EQ(Valor("SELECT DESCONTO FROM TNOTADUPLICATA_PAG WHERE ID_FORMA = 2"), 4.44);
  // VALOR is the amount settled by the tender, VALOR_PAG the money handed over: 40,00 paid plus
  // 4,44 discount gives 44,44.
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM TNOTADUPLICATA_PAG WHERE ID_FORMA = 2 AND VALOR_PAG = 40 AND "
                         "CHEQUE = '000123' AND BANCO = '001'"),
                   44.44);
  // Each tender has its own entry in the cash book, tied to the receipt number and the customer.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE OPERACAO = 'ENTRADA' AND ID_VALE = 1 AND ID_CLIENTE = 50"),
            2);
  EXPECT_EQ(Conn().ExecScalar("SELECT HISTORICO FROM LIVROCAIXA WHERE ID_CONTA = 3").AsString(),
            "RECEBIMENTO VALE Nº 1");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO"), 6);  // 2 titles, 2 payments, 2 tenders
  // The audit text carries the net amount of title 1, 54,00, and not the 90,00 of the whole
  // receipt.
  EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(*) FROM LOG WHERE FUNCAO = 'RECEBIMENTO DE VALE CLIENTE: 50 VALOR: 54,00'")
                .AsInteger(),
            1);
}

TEST_F(RecebimentoContasTest, PartialPaymentReissuesTheRemainderAndLeavesTheOtherTitle) {
  // 30,00 is used up within title 1, so title 2 gets no payment row and keeps its balance.
  cashier::ConcluirRecebimento(Dm(), Receber(30, {Linha(1, "DINHEIRO", 2, 30)}));

  // A partly paid title is closed to 0 and its remainder of 30,00 lives on as a new title; the
  // payment row records that 30,00 as its SALDO.
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM TNOTADUPLICATA WHERE HANDLE = 1"), 0);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_PAG_ULT FROM TNOTADUPLICATA WHERE HANDLE = 1"), 30);
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM TNOTADUPLICATA WHERE HANDLE = 2"), 40);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_REC"), 1);
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM TNOTADUPLICATA_REC WHERE HANDLE = 1"), 30);
  // The remainder keeps the company, the voucher and the coupon of the title.
  db::TParams p;
  p.Add("D").SetAsDate(kDia);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE NOT IN (1, 2) AND SALDO = 30 AND "
                              "NVALOR = 30 AND DVENCIMENTO = :D AND ID_CONTRIBUINTE = 1 AND VALE = 'VL1' AND "
                              "N_CUPOM = 345 AND FK_CLIENTE = 50 AND TIPO = 'V' AND FLAG_ENTRADA = 'N'",
                              p)
                .AsInteger(),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO"), 0);  // offline
}

TEST_F(RecebimentoContasTest, OverdueTitlesPaidAtTheirNominalValueLeaveTheInterestOpen) {
  // With type P the rates are percentages. The fine is 2 % of the title, and the interest is 1 %
  // per 30 days: 60 over 30 days gives 0,60, and 40 over 20 days gives 0,2667.
  Sql("UPDATE CONTRIBUINTE SET JUROS = 1, MULTA = 2, TIPO_JUROS = 'P', DIAS = 5");
  TRecebimento r = Receber(100, {Linha(1, "DINHEIRO", 2, 100)});
  r.HojeEstacao = kDia.IncDay(30);  // title 1: 30 days overdue; title 2: 20 days
  cashier::ConcluirRecebimento(Dm(), r);
  // 60: fine 1,20 + interest 0,60 = 61,80; 40: fine 0,80 + interest 0,2667 = 41,07; 102,87 owed,
  // 2,87 re-issued for the second title.
  EXPECT_DOUBLE_EQ(Valor("SELECT SUM(SALDO) FROM TNOTADUPLICATA"), 2.87);
  // Title 1 takes its corrected 61,80 first, which leaves 38,20 of the 100,00 for title 2; 41,07
  // less 38,20 is the 2,87 still open.
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_PAG_ULT FROM TNOTADUPLICATA WHERE HANDLE = 2"), 38.20);
  EXPECT_DOUBLE_EQ(Valor("SELECT JUROS FROM TNOTADUPLICATA_REC WHERE HANDLE = 1"), 0.6);
  EXPECT_DOUBLE_EQ(Valor("SELECT MULTA FROM TNOTADUPLICATA_REC WHERE HANDLE = 2"), 0.8);

  // With type V the rates are amounts: a fine of 5 once and interest of 2 per day, so three days
  // late cost 5 + 6 and 100 becomes 111. On the due date itself nothing is added.
  const cashier::TRegraJuros valores{2, 5, "V", 0};
  const auto c = cashier::CorrigirTitulo(100, kDia, kDia.IncDay(3), valores);
  EXPECT_DOUBLE_EQ(c.VMULTA, 5);
  EXPECT_DOUBLE_EQ(c.VJUROS, 6);
  EXPECT_DOUBLE_EQ(c.VALOR_CORRIGIDO, 111);
  EXPECT_DOUBLE_EQ(cashier::CorrigirTitulo(100, kDia, kDia, valores).VALOR_CORRIGIDO, 100);
}

TEST_F(RecebimentoContasTest, CardFeeIsBookedOncePerCardTender) {
  TLinhaRecebimento nota = Linha(4, "NOTA CREDITO", 0, 20);
  Sql("INSERT INTO NOTA_CREDITO (ID, ID_CLIENTE, VALOR, SALDO) VALUES (1, 50, 25, 25)");
  // A pair of note number and amount used. The amounts of the notes have to cover the tender, here
  // 20 out of a note of 25.
  nota.Notas = {{1, 20}};
  cashier::ConcluirRecebimento(
      Dm(), Receber(100, {Linha(3, "CARTAO CREDITO", 5, 50, 2.5), Linha(1, "DINHEIRO", 2, 30), nota}));

  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE OPERACAO = 'SAÍDA'"), 1);
  // The fee booked equals the line's Taxa of 2.5; read as a percentage of the tender's 50,00 it
  // would be 1,25. It leaves through account 5, the one the card money came into.
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM LIVROCAIXA WHERE OPERACAO = 'SAÍDA' AND ID_CONTA = 5 AND "
                         "HISTORICO = 'TARIFA CARTÃO REF VALE Nº 1'"),
                   2.5);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE OPERACAO = 'ENTRADA'"), 2);  // the note has no account
  // Using 20 of the 25 leaves 5 on the note, which remains available for a later receipt.
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM NOTA_CREDITO WHERE ID = 1"), 5);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_USO FROM NOTA_CREDITO WHERE ID = 1"), 20);
  // The credit note has a payment row like the other tenders, even though the cash book does not
  // show it.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_PAG"), 3);
}

TEST_F(RecebimentoContasTest, RefusedAndFailedReceiptsWriteNothing) {
  Sql("INSERT INTO NOTA_CREDITO (ID, ID_CLIENTE, VALOR, SALDO) VALUES (1, 50, 25, 25)");
  TLinhaRecebimento nota = Linha(4, "NOTA CREDITO", 0, 20);
  nota.Notas = {{1, 20}};
  // The name labels a failure and also picks out the case that needs its data changed first.
  struct Caso {
    const char* nome;
    TRecebimento recebimento;
  };
  // The first request is one cent above the 100,00 owed. The second adds up to the right 50, but
  // only through a line of -10, so a check of the sum alone would let it pass.
  std::vector<Caso> casos = {
      {"overpayment", Receber(100.01, {Linha(1, "DINHEIRO", 2, 100.01)})},
      {"negative line", Receber(50, {Linha(1, "DINHEIRO", 2, 60), Linha(2, "CHEQUE", 3, -10)})},
      {"no title", Receber(50, {Linha(1, "DINHEIRO", 2, 50)}, 0, {})},
      {"a note used meanwhile", Receber(100, {Linha(1, "DINHEIRO", 2, 80), nota})},
  };
  // Online, because offline the change log stays empty anyway and checking it would prove nothing.
  Dm().TermOnline = true;
  for (Caso& c : casos) {
    // The request was built while the note still held 25 and asks for 20; lowering the balance to
    // 10 now plays the part of another receipt. The change stays in the database, so this case
    // comes last.
    if (std::string(c.nome) == "a note used meanwhile") Sql("UPDATE NOTA_CREDITO SET SALDO = 10");
    EXPECT_ANY_THROW(cashier::ConcluirRecebimento(Dm(), c.recebimento)) << c.nome;
    // Checked after every case, so that a stray row is blamed on the request that wrote it.
    NadaGravado();
  }
  // The loop has already shown that this request throws; it is repeated only to read the message,
  // which names the balance owed.
  try {
    cashier::ConcluirRecebimento(Dm(), casos[0].recebimento);
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "Valor recebido maior que o saldo devedor (100,00): nenhum crédito é gerado para a diferença.");
  }

  // A failure half-way (the second tender) undoes the whole receipt.
  RecusarInsercao("TNOTADUPLICATA_PAG", "NEW.ID_FORMA = 2");
  // Only the row of tender type 2 is refused. The cash line comes before it, so there is work to
  // undo when the cheque fails.
  EXPECT_ANY_THROW(
      cashier::ConcluirRecebimento(Dm(), Receber(100, {Linha(1, "DINHEIRO", 2, 60), Linha(2, "CHEQUE", 3, 40)})));
  NadaGravado();
}

TEST_F(RecebimentoContasTest, AZeroTotalOwedDividesNothing) {
  // The request states 0 as the total owed while the titles hold 100. Sharing the discount over
  // that total would divide by zero; the receipt must still close both titles and put the whole
  // 5,00 on its single tender.
  TRecebimento r = Receber(95, {Linha(1, "DINHEIRO", 2, 95)}, 5);
  r.TotalDevedor = 0;
  cashier::ConcluirRecebimento(Dm(), r);
  EXPECT_DOUBLE_EQ(Valor("SELECT SUM(SALDO) FROM TNOTADUPLICATA"), 0);
  EXPECT_DOUBLE_EQ(Valor("SELECT DESCONTO FROM TNOTADUPLICATA_PAG"), 5);
}

TEST_F(RecebimentoContasTest, TwoStationsSettlingOneTitleOnlyOneSucceeds) {
  if (Engine() != db::TEngine::PostgreSQL) GTEST_SKIP() << "row locks of a database server";
  // A data module with its own connection: row locks hold back another connection, not a second
  // call on the same one.
  core::Tdm segunda;
  segunda.Conexao.SetParams(MainParams());
  segunda.Conexao.Open();
  segunda.RESTDataBase.Open("", 0, "", "");
  segunda.LerDataHoje();
  segunda.FEmpresa = 1;
  segunda.FIDUsuario = 7;

  // The first station's receipt is done but not yet committed when the second one settles.
  db::TTransaction primeira(Dm().Conexao);
  // Runs inside the transaction opened above, so the row of title 1 stays locked until the Commit
  // further down.
  cashier::ConcluirRecebimento(Dm(), Receber(60, {Linha(1, "DINHEIRO", 2, 60)}, 0, {1}));
  // The second station needs its own thread because its call blocks. An exception is turned into
  // its text, and an empty text means that the receipt went through.
  auto outra = std::async(std::launch::async, [&] {
    try {
      cashier::ConcluirRecebimento(segunda, Receber(60, {Linha(1, "DINHEIRO", 2, 60)}, 0, {1}));
      return std::string();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  });
  // Do not leave the test between here and Commit. The future is destroyed before the transaction
  // and waits for its thread, which waits for the locked row, so an early return would hang.
  EXPECT_EQ(outra.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);  // waits for the row
  primeira.Commit();
  // Once the lock is released, the second station has to look at the title again and find it
  // settled, instead of relying on what it knew before the wait.
  EXPECT_EQ(outra.get(), "O título 1 já foi recebido em outra estação.");

  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_REC"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_PAG"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA"), 1);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_PAG_ULT FROM TNOTADUPLICATA WHERE HANDLE = 1"), 60);
}


// The text of a receipt's PDF, its runs of blanks as one (the layout's
// spacing follows the length of the longest line).
std::string TextoRecibo(report::TPreparedReport& impresso, const std::string& arquivo) {
  // The report is written out as a real PDF and its text read back, so the comparison covers what
  // is printed and not just the data behind it.
  report::TOutputRequest pedido;
  pedido.Kind = report::TOutputKind::Pdf;
  pedido.FileName = arquivo;
  report::SendPrepared(impresso, pedido);
  std::string texto;
  // A blank is dropped only if the text collected so far already ends in one: three blanks in a
  // row become a single blank.
  for (char c : testing_support::PdfText(arquivo))
    if (c != ' ' || texto.empty() || texto.back() != ' ') texto += c;
  return texto;
}

TEST_F(RecebimentoContasTest, SecondCopyShowsWhatTheOriginalShowed) {
  // This fixture does not start Qt in its SetUp, so the test does it before building the screen.
  testing_ui::App();
  Sql("UPDATE TNOTADUPLICATA SET TNOTA = 77 WHERE HANDLE = 2");  // a note's instalment
  TLinhaRecebimento cheque = Linha(2, "CHEQUE", 3, 40);
  cheque.Banco = "001";
  cheque.Agencia = "1234";
  cheque.ContaCheque = "55-1";
  cheque.Cheque = "000123";
  // 95,00 of 100,00 with a discount of 3,00: the second title re-issues 2,00.
  const auto recibo = cashier::ConcluirRecebimento(Dm(), Receber(95, {Linha(1, "DINHEIRO", 2, 55), cheque}, 3));
  const cashier::TEmpresaRecibo empresa = cashier::LerEmpresaRecibo(Dm());
  // The original is printed from the receipt still in memory, while the copies are rebuilt from
  // the database. Comparing the two shows whether everything printed was also stored.
  report::TPreparedReport primeira = cashier::PrepararRecibo(empresa, recibo);
  const std::string original = TextoRecibo(primeira, TempFolder() + "/original.pdf");

  cashier::TFormConsultaRecebimento tela(Dm());
  std::vector<std::string> copias;
  // Takes the report that the screen would display. Numbering the files by the copies so far keeps
  // the second from overwriting the first.
  tela.MostrarRecibo = [&](report::TPreparedReport& r) {
    copias.push_back(TextoRecibo(r, TempFolder() + "/copia" + std::to_string(copias.size()) + ".pdf"));
  };
  tela.show();  // today's payments of every customer
  // The list has one row per tender, cash and cheque, not one per receipt.
  ASSERT_EQ(tela.sqlRecebimentos.RecordCount(), 2);
  for (int linha = 0; linha < 2; ++linha) {
    tela.GridRecebimentos->selectRow(linha);
    tela.AdvGlassButton1Click();
  }
  ASSERT_EQ(copias.size(), 2u);
  EXPECT_EQ(copias[0], copias[1]);  // any row of the receipt prints the same copy
  // The copy may differ from the original in its title alone. If the title were missing from the
  // text, find would give npos and replace would throw, which fails the test.
  std::string esperado = original;
  const std::string titulo = cashier::TituloRecibo(recibo.Numero);
  esperado.replace(esperado.find(titulo), titulo.size(), titulo + " (2ª VIA)");
  EXPECT_EQ(copias[0], esperado);
  for (const char* parte : {"CF: 345", "NFe:77", "VL1", "000123", "55-1"})
    EXPECT_NE(copias[0].find(parte), std::string::npos) << parte << "\n" << copias[0];

  // Another customer's filter lists nothing; a payment form since removed prints as cash.
  tela.IDCliente = "51";
  tela.sBitBtn2Click();
  EXPECT_EQ(tela.sqlRecebimentos.RecordCount(), 0);
  Sql("DELETE FROM TIPOS_PAG WHERE ID = 2");
  // Read directly, since the screen is now filtered to another customer. The cheque stays in
  // second place with its 40,00; only its description changes.
  const auto copia = cashier::LerSegundaVia(Dm(), recibo.Numero, 50);
  ASSERT_EQ(copia.Pagamentos.size(), 2u);
  EXPECT_EQ(copia.Pagamentos[1].Descricao, "DINHEIRO");
  EXPECT_DOUBLE_EQ(copia.Pagamentos[1].Valor, 40);
}

}  // namespace

namespace {

// The company's registrations and a long customer name print whole: a line
// of one text spans the page instead of the first column's 50 mm.
TEST_F(RecebimentoContasTest, TheReceiptPrintsLongLinesWhole) {
  testing_ui::App();
  // Company and receipt are filled in by hand, so the lengths of the lines are under the control
  // of the test and no payment is needed.
  cashier::TEmpresaRecibo empresa;
  empresa.RazaoSocial = "AUTO POSTO PERCURSO COMERCIO DE COMBUSTIVEIS E LUBRIFICANTES LTDA";
  empresa.Endereco = "AVENIDA DOS BANDEIRANTES";
  empresa.Numero = "12500";
  empresa.Complemento = "QUADRA 7 LOTE 3";
  empresa.Cnpj = "11.444.777/0001-61";
  empresa.Ie = "110.042.490.114";
  cashier::TReciboRecebimento recibo;
  recibo.Numero = 7;
  recibo.Cnpj = "11222333000181";
  recibo.Nome = "TRANSPORTADORA E DISTRIBUIDORA DE COMBUSTIVEIS DO VALE DO PARAIBA LTDA";
  // A title with neither note nor coupon, only a voucher number, which is why no NFe label may
  // appear in the text at the end.
  recibo.Titulos.push_back({"", "", "VL9", 50, 0, 50, rtl::TDateTime::EncodeDate(2027, 1, 15)});
  report::TPreparedReport impresso = cashier::PrepararRecibo(empresa, recibo);
  // The PDF keeps a clipped text whole, so the widths are read where it is drawn.
  std::vector<std::string> cortados;
  for (const report::TPreparedItem& item : impresso.Pages.at(0).Items) {
    // Page items are of several kinds; get_if gives null for those that are not text, and they are
    // skipped.
    const auto* t = std::get_if<report::TPreparedText>(&item);
    if (!t || t->Lines.empty()) continue;
    // rfind with position 0 is a test for the beginning of the line. A box narrower than 180 means
    // that the line did not get the width of the page.
    for (const char* longo : {"AUTO POSTO", "AVENIDA", "CNPJ:", "TRANSPORTADORA"})
      if (t->Lines[0].Text.rfind(longo, 0) == 0 && t->Bounds.Width < 180) cortados.push_back(t->Lines[0].Text);
  }
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(cortados.empty()) << "drawn in the first column only: " << cortados.front();
  const std::string texto = TextoRecibo(impresso, TempFolder() + "/longo.pdf");
  // The expected lines are joined as the receipt prints them: number and complement after the
  // street, the state registration after the CNPJ, and the customer's CNPJ and name with a hyphen
  // between.
  for (const std::string& parte : std::vector<std::string>{empresa.RazaoSocial, "CNPJ: 11.444.777/0001-61 Insc. 110.042.490.114",
                                   "AVENIDA DOS BANDEIRANTES, 12500 QUADRA 7 LOTE 3",
                                   "11222333000181-" + recibo.Nome})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  EXPECT_EQ(texto.find("NFe:"), std::string::npos) << "a desk voucher is no note\n" << texto;
}

}  // namespace
