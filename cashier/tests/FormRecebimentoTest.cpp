// The receipt screens: the tender entry's discount authority and line
// checks, a receipt concluded from the screen and read back from its PDF,
// and the openings picker.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStackedWidget>

#include "cashier/screens/FormImportaCaixa.h"
#include "cashier/screens/FormInformaValorRec.h"
#include "cashier/screens/FormRecebimento.h"
#include "cashier/tests/DiaCaixa.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/GridDados.h"
#include "core/PasswordHash.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier::TFormInformaValorRec;
using cashier_test::kDia;

// A cashier with a 5% discount limit, a supervisor with 10%, three payment forms that each have an
// account, and customer 50 with two open titles, 60 and 40. The round total of 100 is what most
// receipts below pay.
class FormRecebimentoTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    testing_ui::App();
    Dm().FEmpresa = 1;
    Dm().FIDUsuario = 7;
    Sql("INSERT INTO PERFIL (CODIGO, DESCRICAO, DESCONTOCF) VALUES (5, 'CAIXA', 5)");
    Sql("INSERT INTO PERFIL (CODIGO, DESCRICAO, DESCONTOCF) VALUES (6, 'GERENTE', 10)");
    // The password is stored hashed; Entrar types the plain text, so the login dialog runs its
    // real check.
    Conn().ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO, PASSWORD, ID_PERFIL, ID_CONTRIBUINTE) "
                   "VALUES (8, 'GERENTE', :P, 6, 1)",
                   {{"P", core::HashPassword("segredo", 1000)}});
    // Puts the session on the cashier's profile, the one limited to 5%.
    Dm().xPerfil = 5;
    // ID_CONTA is the account that sends a tender to the cash book; a form without one is received
    // but not entered there, as the PIX test shows.
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (1, 'DINHEIRO', 2)");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (2, 'CHEQUE', 3)");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (3, 'CARTAO DEBITO', 5)");
    Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, CPF_CNPJ) VALUES (50, 'TRANSPORTES X', '11444777000161')");
    db::TParams p;
    p.Add("V").SetAsDate(kDia);
    // This title carries a coupon number, which the printed receipt must show as "CF: 345". The
    // second title has none.
    Conn().ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, FK_CLIENTE, TIPO, "
                   "ID_CONTRIBUINTE, VALE, N_CUPOM) VALUES (1, '1', :V, 60, 60, 50, 'V', 1, 'VL1', 345)",
                   p);
    Conn().ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, FK_CLIENTE, TIPO, "
                   "ID_CONTRIBUINTE) VALUES (2, '1', :V, 40, 40, 50, 'V', 1)",
                   p);
  }

  // Only drives the login. It is static so that handlers can call it without a capture, and they
  // return login.result() themselves.
  static void Entrar(core::TFormLogin& login) {
    login.edtUsuario->setText("GERENTE");
    login.edtSenha->setText("segredo");
    login.btnEntrarClick();
  }

  // A dialog shown for a total of 100.
  std::unique_ptr<TFormInformaValorRec> Dialogo() {
    auto d = std::make_unique<TFormInformaValorRec>(Dm());
    d->IDCliente = "50";
    // With a total of 100 a discount in money equals its percentage, so 8,00 is 8%.
    d->DefinirTotal(100);
    d->show();
    return d;
  }

  testing_ui::MessageRecorder mensagens_;
  // A handler set once answers every dialog of its type until the test ends, so loops register
  // theirs only once.
  testing_ui::ModalAnswerer modais_;
};

// 5,00 is within the cashier's own 5% and asks nobody. 8,00 goes past it and opens the login,
// where the supervisor's 10% covers it. 12,00 also opens the login but goes past 10% too, so the
// discount returns to 0,00 and the subtotal to 100,00.
TEST_F(FormRecebimentoTest, DiscountWithinTheUsersOrASupervisorsLimit) {
  struct Caso {
    const char* desconto;
    bool supervisor;
    const char* subtotal;
    const char* mensagem;
  };
  modais_.On<core::TFormLogin>([](core::TFormLogin& login) {
    Entrar(login);
    return login.result();
  });
  for (const Caso& c : {Caso{"5,00", false, "95,00", nullptr}, Caso{"8,00", true, "92,00", nullptr},
                        Caso{"12,00", true, "100,00", "Desconto máximo autorizado=10,00%."}}) {
    auto d = Dialogo();
    // The counter runs on over the cases, so each one looks at the increase.
    const int antes = modais_.Count();
    d->EdDesconto->setText(c.desconto);
    // Called directly, since setText moves no focus and would not trigger the check by itself.
    d->EdDescontoExit();
    EXPECT_EQ(d->EdSubTotal->text().toStdString(), c.subtotal) << c.desconto;
    EXPECT_EQ(modais_.Count() - antes, c.supervisor ? 1 : 0) << c.desconto;
    if (c.mensagem) {
      EXPECT_TRUE(mensagens_.Saw(c.mensagem));
      EXPECT_EQ(d->EdDesconto->text().toStdString(), "0,00");
    }
  }
  // With a discount, only the subtotal passes to the payment page.
  auto d = Dialogo();
  d->EdDesconto->setText("5,00");
  d->EdDescontoExit();
  d->EdValor->setText("90,00");
  // The discount brings the subtotal to 95,00, so 90,00 is refused. Without a discount a part
  // payment may pass, as the Tab test shows with 60,00.
  EXPECT_FALSE(d->EdValorEnter());
  EXPECT_TRUE(mensagens_.Saw("Favor informar o valor total a receber = Subtotal"));
  d->EdValor->setText("95,00");
  EXPECT_TRUE(d->EdValorEnter());
}

TEST_F(FormRecebimentoTest, TenderLinesAreCheckedAndCoverTheAmount) {
  auto d = Dialogo();
  d->EdTaxa->setText("2,50");
  d->EdValor->setText("100,00");
  // The accepted amount becomes the balance that the tender lines must cover, so it has to pass
  // before a line is added.
  ASSERT_TRUE(d->EdValorEnter());
  struct Caso {
    const char* forma;
    const char* valor;
    const char* mensagem;
  };
  // One cent over the balance is too much, and a negative value gets the same message as zero. No
  // refused entry may leave a line behind.
  for (const Caso& c : {Caso{"DINHEIRO", "100,01", "Valor maior que saldo disponível!"},
                        Caso{"", "10,00", "Favor informar Finalizadora!"},
                        Caso{"DINHEIRO", "0", "Favor informar valor!"},
                        Caso{"DINHEIRO", "-10,00", "Favor informar valor!"}}) {
    d->cbxForma->setCurrentText(c.forma);
    d->Valor_pag->setText(c.valor);
    d->AdicionarPagamento();
    EXPECT_TRUE(mensagens_.Saw(c.mensagem)) << c.mensagem;
    EXPECT_TRUE(d->Linhas().empty());
  }
  d->cbxForma->setCurrentText("CHEQUE");
  // The cheque fields appear once CHEQUE is the chosen form.
  EXPECT_FALSE(d->PanelCheque->isHidden());
  d->EdCheque->setText("000123");
  d->Valor_pag->setText("40,00");
  d->AdicionarPagamento();
  d->cbxForma->setCurrentText("cartao debito");  // any case
  // After the cheque 100,00 - 40,00 = 60,00 is left. 60,004 is 0,004 over, which counts as equal,
  // where the 100,01 above did not.
  d->Valor_pag->setText("60,004");  // within half a cent of the balance
  d->AdicionarPagamento();
  // The dialog accepts by itself once the lines cover the amount; no button is pressed.
  EXPECT_EQ(d->result(), QDialog::Accepted);
  ASSERT_EQ(d->Linhas().size(), 2u);
  EXPECT_EQ(d->Linhas()[0].Cheque, "000123");
  EXPECT_DOUBLE_EQ(d->Linhas()[0].Taxa, 0);  // the fee belongs to the card tender only
  EXPECT_DOUBLE_EQ(d->Linhas()[1].Taxa, 2.5);
  // Items are numbered from 1, so the second line is item 2.
  EXPECT_EQ(d->Linhas()[1].Item, 2);
}

// The open titles show their amounts as money ("60,00", not "60").
TEST_F(FormRecebimentoTest, TheTitlesShowTheirAmountsAsMoney) {
  cashier::TFormRecebimento tela(Dm());
  tela.IDCliente = "50";
  tela.show();
  ui::TDataSetModel* m = tela.GridAb->Modelo();
  ASSERT_GT(m->rowCount(), 0);
  // The first row is the title of 60, and its corrected value is the same, so one expected text
  // serves the three columns.
  for (const char* campo : {"NVALOR", "SALDO", "VALOR_CORRIGIDO"})
    EXPECT_EQ(m->data(m->index(0, m->ColumnOfField(campo))).toString().toStdString(), "60,00") << campo;
}

// Every column shows its title and figures whole ("Juros" was cut), and the
// footer's total stands apart from its label ("Total Selecionado:185,97").
TEST_F(FormRecebimentoTest, TheColumnsAndTheTotalShowWhole) {
  // A year overdue at 2% a month: interest of four figures.
  Sql("UPDATE CONTRIBUINTE SET JUROS = 2, MULTA = 2, TIPO_JUROS = 'P', DIAS = 0 WHERE ID = 1");
  Sql("UPDATE TNOTADUPLICATA SET NVALOR = 123456.78, SALDO = 123456.78 WHERE HANDLE = 1");
  db::TParams p;
  p.Add("V").SetAsDate(kDia.IncDay(-400));
  Conn().ExecSQL("UPDATE TNOTADUPLICATA SET DVENCIMENTO = :V", p);
  cashier::TFormRecebimento tela(Dm());
  tela.IDCliente = "50";
  // Fixes the day the screen takes as today, so that the titles are 400 days overdue whenever the
  // test runs.
  tela.HojeEstacao = kDia;
  tela.show();
  QApplication::processEvents();
  ui::TDataSetModel* m = tela.GridAb->Modelo();
  ASSERT_GT(m->rowCount(), 0);
  // Titles and cells can have different fonts, so each text is measured with its own.
  const QFontMetrics titulos(tela.GridAb->horizontalHeader()->font());
  for (int c = 0; c < m->columnCount(); ++c) {
    // A hidden column has width 0 and would fail the checks although nobody sees it.
    if (tela.GridAb->isColumnHidden(c)) continue;
    const QString titulo = m->headerData(c, Qt::Horizontal).toString();
    // The 8 pixels leave room for the cell's margins.
    EXPECT_GE(tela.GridAb->columnWidth(c), titulos.horizontalAdvance(titulo) + 8) << titulo.toStdString();
    for (int l = 0; l < m->rowCount(); ++l) {
      const QString valor = m->data(m->index(l, c)).toString();
      EXPECT_GE(tela.GridAb->columnWidth(c), tela.GridAb->fontMetrics().horizontalAdvance(valor) + 8)
          << titulo.toStdString() << ": " << valor.toStdString();
    }
  }
  tela.GridAb->selectAll();
  QApplication::processEvents();
  QLabel* rotulo = nullptr;
  for (QLabel* l : tela.findChildren<QLabel*>())
    if (l->text() == QStringLiteral("Total Selecionado:")) rotulo = l;
  // The label is found by its text; if that changes, the test stops here and does not go on with a
  // null pointer.
  ASSERT_NE(rotulo, nullptr);
  // The sum of the balances, 123.456,78 + 40,00, without the interest although both titles are
  // overdue.
  EXPECT_EQ(tela.LabelTotal->text().toStdString(), "123.496,78");
  // Measures where the text ends, not the widget, which may be wider than its words. Both
  // geometries are relative to the parent, so the comparison holds only while the two labels share
  // one.
  const int fimRotulo = rotulo->geometry().left() + rotulo->fontMetrics().horizontalAdvance(rotulo->text());
  const QRect total = tela.LabelTotal->geometry();
  // Right-aligned text begins at the label's width less the width of the text; left-aligned text
  // begins at the edge.
  const int inicioTotal = total.left() + tela.LabelTotal->contentsRect().left() +
                          (tela.LabelTotal->alignment() & Qt::AlignRight
                               ? total.width() - tela.LabelTotal->fontMetrics().horizontalAdvance(tela.LabelTotal->text())
                               : 0);
  EXPECT_GE(inicioTotal - fimRotulo, rotulo->fontMetrics().horizontalAdvance(QLatin1Char(' ')))
      << "no space between the label and the total";
}

// Walked with the keyboard, as the cashier does: the amount and Enter reach
// the payment page, the form and Enter reach the line value, and Enter there
// adds the line and closes the dialog. The base form's Enter-to-next-field
// used to swallow the amount's Enter, so the payment page never showed.
TEST_F(FormRecebimentoTest, TheKeyboardAloneCarriesTheReceipt) {
  auto d = Dialogo();
  d->activateWindow();
  // Focus is only given inside the active window, and hasFocus is checked further down.
  QApplication::setActiveWindow(d.get());
  d->EdValor->setFocus();
  QTest::keyClicks(d->EdValor, "100,00");
  QTest::keyClick(d->EdValor, Qt::Key_Return);
  ASSERT_EQ(d->Paginas->currentIndex(), 1) << "still on the amount page";
  d->cbxForma->setFocus();
  d->cbxForma->setCurrentText("DINHEIRO");
  // An editable combo takes its typing in an inner line edit, so the key goes to the child that
  // holds the focus, or to the combo itself if there is none.
  QTest::keyClick(d->cbxForma->focusWidget() ? d->cbxForma->focusWidget() : d->cbxForma, Qt::Key_Return);
  EXPECT_TRUE(d->Valor_pag->hasFocus());
  // Nothing is typed here: the field already holds the balance, and so the line comes out as 100.
  QTest::keyClick(d->Valor_pag, Qt::Key_Return);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  ASSERT_EQ(d->Linhas().size(), 1u);
  EXPECT_EQ(d->Linhas()[0].Descricao, "DINHEIRO");
  EXPECT_DOUBLE_EQ(d->Linhas()[0].Valor, 100);
}

// Tab out of "Valor a receber" goes on as Enter does: to the payment page
// with an amount that may pass, and stays with the message of one that may not.
TEST_F(FormRecebimentoTest, TabOnTheAmountReachesThePaymentPage) {
  // Page 0 asks for the amount and page 1 for the payment. Without a discount 60,00 is a valid
  // part payment; with 5,00 off, only the subtotal of 95,00 goes on.
  struct Caso {
    const char* desconto;
    const char* valor;
    int pagina;
    const char* mensagem;  // empty: none
  } casos[] = {{"0,00", "100,00", 1, ""},
               {"0,00", "60,00", 1, ""},
               {"5,00", "90,00", 0, "Favor informar o valor total a receber = Subtotal"},
               {"5,00", "95,00", 1, ""}};
  for (const Caso& c : casos) {
    auto d = Dialogo();
    d->activateWindow();
    // Tab moves the focus only in an active window, so a window that never becomes active fails
    // here and not in the page check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->EdDesconto->setText(c.desconto);
    d->EdDescontoExit();
    // The recorder keeps the messages of earlier cases, so only the ones added from here on count
    // for this case.
    const std::size_t vistas = mensagens_.Texts().size();
    d->EdValor->setFocus();
    // Selects the old amount, so that typing replaces it and does not add to it.
    d->EdValor->selectAll();
    QTest::keyClicks(d->EdValor, c.valor);
    QTest::keyClick(d->EdValor, Qt::Key_Tab);
    EXPECT_EQ(d->Paginas->currentIndex(), c.pagina) << c.valor;
    if (c.pagina == 1) {
      EXPECT_TRUE(d->cbxForma->hasFocus());
      // The accepted amount is carried over as the proposed value of the first line.
      EXPECT_EQ(d->Valor_pag->text().toStdString(), c.valor);
    }
    EXPECT_EQ(mensagens_.Texts().size() - vistas, std::string(c.mensagem).empty() ? 0u : 1u) << c.valor;
    if (*c.mensagem) {
      EXPECT_TRUE(mensagens_.Saw(c.mensagem));
    }
  }
}

// Enter on "Desconto" copies the subtotal into the amount and moves to the
// card fee; Enter there moves to the amount.
TEST_F(FormRecebimentoTest, EnterOnTheDiscountAndTheFeeMovesToTheAmount) {
  auto d = Dialogo();
  d->activateWindow();
  QApplication::setActiveWindow(d.get());
  d->EdDesconto->setFocus();
  QTest::keyClick(d->EdDesconto, Qt::Key_Return);
  EXPECT_EQ(d->EdValor->text(), d->EdSubTotal->text());
  EXPECT_TRUE(d->EdTaxa->hasFocus());
  QTest::keyClick(d->EdTaxa, Qt::Key_Return);
  EXPECT_TRUE(d->EdValor->hasFocus());
  // Filling in the amount does not open the payment page; that takes Enter or Tab on the amount
  // itself.
  EXPECT_EQ(d->Paginas->currentIndex(), 0);
}

TEST_F(FormRecebimentoTest, ReceiptFromTheScreenPrintsItsTotals) {
  cashier::TFormRecebimento tela(Dm());
  tela.IDCliente = "50";
  tela.HojeEstacao = kDia;
  const std::string pdf = TempFolder() + "/recibo.pdf";
  // Replaces the showing of the receipt by writing it to a PDF in the temporary folder, which is
  // then read back as text.
  tela.MostrarRecibo = [&pdf](report::TPreparedReport& r) {
    report::TOutputRequest pedido;
    pedido.Kind = report::TOutputKind::Pdf;
    pedido.FileName = pdf;
    report::SendPrepared(r, pedido);
  };
  tela.show();
  ASSERT_EQ(tela.SqlValesCR.RecordCount(), 2);
  // With nothing selected, Receber must stop at the message. No handler for the value dialog is
  // set yet, so this also comes before that dialog.
  tela.MarcarTodos(false);
  tela.btnReceberClick();
  EXPECT_TRUE(mensagens_.Saw("Favor selecionar pelo menos 1 recebimento."));

  tela.MarcarTodos(true);
  EXPECT_EQ(tela.LabelTotal->text().toStdString(), "100,00");
  // 70,00 in cash and 30,00 by cheque make up the 100,00; the second line completes the amount and
  // closes the dialog.
  modais_.On<TFormInformaValorRec>([](TFormInformaValorRec& d) {
    d.show();
    d.EdValor->setText("100,00");
    d.EdValorEnter();
    d.cbxForma->setCurrentText("DINHEIRO");
    d.Valor_pag->setText("70,00");
    d.AdicionarPagamento();
    d.cbxForma->setCurrentText("CHEQUE");
    d.EdBanco->setText("001");
    d.Valor_pag->setText("30,00");
    d.AdicionarPagamento();
    return d.result();
  });
  tela.btnReceberClick();

  EXPECT_EQ(tela.result(), QDialog::Accepted);
  // Both titles are settled, so no balance is left.
  EXPECT_DOUBLE_EQ(Valor("SELECT SUM(SALDO) FROM TNOTADUPLICATA"), 0);
  // One cash-book entry for each tender, as both forms have an account.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE ID_VALE = 1"), 2);
  const std::string texto = testing_support::PdfText(pdf);
  for (const char* esperado : {"1. RECIBO DE PAGAMENTO Nº 1", "POSTO MODELO LTDA", "11444777000161-TRANSPORTES X",
                               "2. DUPLICATAS", "CF: 345", "3. RECEBIMENTOS", "TOTAL PAGO"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_NE(texto.find("100,00"), std::string::npos);
  EXPECT_NE(texto.find("70,00"), std::string::npos);
}

// Part of a title received from the screen, typed as the cashier does: the
// rest is re-issued due on the title's own date when that is still ahead
// (shown the next day without interest or fine), and on the day of the
// receipt when the title was already overdue.
TEST_F(FormRecebimentoTest, TheRestOfAPartPaymentKeepsTheTitlesDueDate) {
  Sql("UPDATE CONTRIBUINTE SET JUROS = 1, MULTA = 2, TIPO_JUROS = 'P', DIAS = 0 WHERE ID = 1");
  // A customer of its own keeps the two titles of the fixture out of the list, which must show a
  // single row.
  Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL) VALUES (51, 'JOAO DA SILVA')");
  // A fixed day of receipt, with one title due after it and one before.
  const rtl::TDateTime recebimento = rtl::TDateTime::EncodeDate(2027, 1, 1);
  // 300,00 in cash, typed.
  modais_.On<TFormInformaValorRec>([](TFormInformaValorRec& d) {
    d.show();
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    d.EdValor->setFocus();
    d.EdValor->selectAll();
    QTest::keyClicks(d.EdValor, "300,00");
    QTest::keyClick(d.EdValor, Qt::Key_Return);
    d.cbxForma->setFocus();
    d.cbxForma->setCurrentText("DINHEIRO");
    QTest::keyClick(d.cbxForma->focusWidget() ? d.cbxForma->focusWidget() : d.cbxForma, Qt::Key_Return);
    QTest::keyClick(d.Valor_pag, Qt::Key_Return);
    return d.result();
  });
  struct Caso {
    rtl::TDateTime vencimento;
    const char* vencimentoDoResto;
  } casos[] = {{rtl::TDateTime::EncodeDate(2027, 1, 30), "30/01/2027"},
               {rtl::TDateTime::EncodeDate(2026, 12, 20), "01/01/2027"}};
  // Handles run 11, 12, so handle - 10 is also the number of receipts made so far, which the
  // payment count below relies on.
  int handle = 10;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.vencimentoDoResto);
    // Settles what the previous case left open, so that the screen lists only the title of this
    // case.
    Sql("UPDATE TNOTADUPLICATA SET SALDO = 0 WHERE FK_CLIENTE = 51");
    db::TParams p;
    p.Add("V").SetAsDate(c.vencimento);
    Conn().ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, FK_CLIENTE, TIPO, "
                   "ID_CONTRIBUINTE) VALUES (" + std::to_string(++handle) + ", '1', :V, 464.25, 464.25, 51, 'V', 1)",
                   p);
    // Moves the sequence to 1100 and then 1200, far from the handles inserted by hand, so that a
    // re-issued title does not take one of them.
    Sql("UPDATE NUMERADOR SET SEQUENCIAL = " + std::to_string(100 * handle) + " WHERE TABELA = 'TNOTADUPLICATA'");
    double devido = 0;
    {
      cashier::TFormRecebimento tela(Dm());
      tela.IDCliente = "51";
      tela.HojeEstacao = recebimento;
      tela.MostrarRecibo = [](report::TPreparedReport&) {};
      tela.show();
      tela.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
      tela.chkMarcarTodos->setFocus();
      // Space ticks the box as a user would, which selects the customer's title.
      QTest::keyClick(tela.chkMarcarTodos, Qt::Key_Space);
      // What the screen shows as owed, interest and fine included.
      ui::TDataSetModel* m = tela.GridAb->Modelo();
      // Read from the grid and kept beyond this block: the overdue case owes more than 464,25, and
      // the rest must be worked out from what the cashier saw.
      devido = rtl::StrToFloatDef(
          m->data(m->index(0, m->ColumnOfField("VALOR_CORRIGIDO"))).toString().toStdString(), 0);
      QTest::mouseClick(tela.btnReceber, Qt::LeftButton);
      ASSERT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_PAG WHERE VALOR_PAG = 300"), handle - 10)
          << testing::PrintToString(mensagens_.Texts());
    }
    // The customer's titles the next day: the rest only.
    cashier::TFormRecebimento tela(Dm());
    tela.IDCliente = "51";
    // One day later, a rest due on 30/01 is still ahead, while one due on 01/01 is a day late.
    tela.HojeEstacao = recebimento.IncDay(1);
    tela.show();
    ui::TDataSetModel* m = tela.GridAb->Modelo();
    // The settled title is gone from the list, and only the re-issued rest remains.
    ASSERT_EQ(m->rowCount(), 1);
    const auto mostrado = [m](const char* campo) {
      return m->data(m->index(0, m->ColumnOfField(campo))).toString().toStdString();
    };
    EXPECT_EQ(mostrado("DVENCIMENTO"), c.vencimentoDoResto);
    EXPECT_EQ(mostrado("SALDO"), rtl::FormatFloat("###,###,##0.00", devido - 300));
    const bool emDia = c.vencimento > recebimento;
    // The equality tests both ways: with the due date ahead interest and fine are both zero, and
    // for the overdue title at least one of them must not be.
    EXPECT_EQ(mostrado("VJUROS") == "0,00" && mostrado("VMULTA") == "0,00", emDia);
    if (emDia) {
      // 464,25 - 300,00 = 164,25, with nothing added since the receipt.
      EXPECT_EQ(mostrado("VALOR_CORRIGIDO"), "164,25");
    }
  }
}

// A tender in a payment form without an account is received and says that
// it reached no cash book, and where the account is set.
TEST_F(FormRecebimentoTest, AFormWithoutAnAccountSaysTheCashBookGotNothing) {
  // No ID_CONTA is given, which is what this test is about.
  Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (4, 'PIX')");
  cashier::TFormRecebimento tela(Dm());
  tela.IDCliente = "50";
  tela.HojeEstacao = kDia;
  tela.MostrarRecibo = [](report::TPreparedReport&) {};
  tela.show();
  tela.MarcarTodos(true);
  modais_.On<TFormInformaValorRec>([](TFormInformaValorRec& d) {
    d.show();
    d.EdValor->setText("100,00");
    d.EdValorEnter();
    d.cbxForma->setCurrentText("DINHEIRO");
    d.Valor_pag->setText("70,00");
    d.AdicionarPagamento();
    d.cbxForma->setCurrentText("PIX");
    d.Valor_pag->setText("30,00");
    d.AdicionarPagamento();
    return d.result();
  });
  tela.btnReceberClick();
  // The missing account does not hold up the receipt: both titles are settled in full.
  EXPECT_DOUBLE_EQ(Valor("SELECT SUM(SALDO) FROM TNOTADUPLICATA"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE ID_VALE = 1"), 1);  // the cash only
  const std::string aviso =
      "O recebimento foi concluído, mas não foi lançado no Livro Caixa: a forma de pagamento PIX não tem conta. "
      "Cadastre a conta em Cadastros → Contas e informe-a na forma de pagamento em Cadastros → Tipos de Pagamento.";
  EXPECT_TRUE(mensagens_.Saw(aviso)) << testing::PrintToString(mensagens_.Texts());
}

TEST_F(FormRecebimentoTest, AFailedReceiptIsShownAndClosesTheScreen) {
  cashier::TFormRecebimento tela(Dm());
  tela.IDCliente = "50";
  tela.MostrarRecibo = [](report::TPreparedReport&) { ADD_FAILURE() << "printed"; };
  tela.show();
  tela.MarcarTodos(true);
  // Done after the screen has read the titles: it still offers 100,00 while the table now owes 60
  // + 10 = 70, so the conflict is found only when the receipt is written.
  Sql("UPDATE TNOTADUPLICATA SET SALDO = 10 WHERE HANDLE = 2");  // paid meanwhile at the counter
  modais_.On<TFormInformaValorRec>([](TFormInformaValorRec& d) {
    d.show();
    d.EdValor->setText("100,00");
    d.EdValorEnter();
    d.cbxForma->setCurrentText("DINHEIRO");
    d.Valor_pag->setText("100,00");
    d.AdicionarPagamento();
    return d.result();
  });
  tela.btnReceberClick();
  // The screen closes as accepted even though the receipt failed, so its result does not tell
  // whether anything was paid.
  EXPECT_EQ(tela.result(), QDialog::Accepted);
  ASSERT_FALSE(mensagens_.Messages().empty());
  EXPECT_EQ(mensagens_.Messages().back().text.rfind("Não foi possível concluir o recebimento: Valor recebido maior", 0),
            0u);
  // The failure leaves no payment row behind, not even for the title that could have been paid.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_PAG"), 0);
}

TEST_F(FormRecebimentoTest, OpeningsPickerAndImport) {
  cashier::TFormImportaCaixa tela(Dm());
  std::vector<int> importados;
  // Takes the place of the real import: it keeps the ids handed over and returns true, after which
  // the dialog closes as accepted.
  tela.Importar = [&importados](const std::vector<int>& ids) {
    importados = ids;
    return true;
  };
  tela.show();
  ASSERT_EQ(Dm().sqlCaixa.RecordCount(), 3);
  // Clears the selection to reach the refusal, which has the same wording as on the receipt
  // screen.
  tela.gCaixas->clearSelection();
  tela.ConfirmarClick();
  EXPECT_TRUE(mensagens_.Saw("Favor selecionar pelo menos 1 recebimento."));

  Sql("UPDATE CAIXA SET SALDO_INICIAL = 500 WHERE ID = 10");
  tela.EditNumeroInicial->setText("10");
  tela.EditNumeroFinal->setText("11");
  tela.FiltrarClick();
  ASSERT_EQ(Dm().sqlCaixa.RecordCount(), 2);
  {
    QAbstractItemModel* m = tela.gCaixas->model();
    const int coluna = tela.gCaixas->Modelo()->ColumnOfField("SALDO_INICIAL");
    EXPECT_EQ(m->data(m->index(0, coluna)).toString(), QStringLiteral("500,00")) << "the opening shows as money";
  }
  auto* selecao = tela.gCaixas->selectionModel();
  selecao->clearSelection();
  // One cell is enough, as the Rows flag extends the selection to the whole row. Row 1 is taken
  // before row 0 on purpose.
  selecao->select(tela.gCaixas->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  selecao->select(tela.gCaixas->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  tela.ConfirmarClick();
  EXPECT_EQ(tela.result(), QDialog::Accepted);
  // The ids come in the order they were selected, 11 before 10, and not in list order.
  EXPECT_EQ(importados, (std::vector<int>{11, 10}));

  // As a picker it writes nothing and gives the current row.
  cashier::TFormImportaCaixa picker(Dm());
  // In this mode the choice is read back through id(), so no Importar is set.
  picker.FLeitura = true;
  picker.show();
  picker.EditNumeroInicial->setText("abc");  // not a number: 0
  picker.FiltrarClick();
  EXPECT_EQ(Dm().sqlCaixa.RecordCount(), 0);
  // An empty first number takes the filter away, and the three openings are listed again.
  picker.EditNumeroInicial->clear();
  picker.FiltrarClick();
  // The cursor of the shared query and the selected grid row are both put on the third opening,
  // number 11.
  Dm().sqlCaixa.Last();
  picker.gCaixas->selectRow(2);
  picker.ConfirmarClick();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(picker.id(), 11);
}

}  // namespace
