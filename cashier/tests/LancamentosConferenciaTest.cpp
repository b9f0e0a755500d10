// The conference's entries (expenses, shortage and surplus, their deletes)
// and its printouts read back from the PDF.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include "cashier/ConferenciaCaixa.h"
#include "cashier/RelatorioConferencia.h"
#include "cashier/screens/FormDespesa.h"
#include "cashier/screens/FormFechamentoCaixa_item.h"
#include "cashier/tests/DiaCaixa.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Report.h"
#include "platform/report/detail/TextMeasurer.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier::TFormDespesa;
using cashier::TFormFechamentoCaixa_item;

// Follows the cash conference screen from a button click to the database row, the total on screen
// and the printed text. SetUp adds two accounts to the day's data, opens the screen on opening 10
// and waits for its readings. Message boxes are answered from a script of button indexes, and a
// modal answerer fills in or dismisses the dialogs that would otherwise block the test. Results
// are read back by SQL, from the screen's labels and queries, or from a PDF in the test folder.
// Many expected amounts rest on the base fixture's data, so a change there moves them.
class LancamentosConferenciaTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    testing_ui::App();
    Sql("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (1, 'CAIXA')");
    Sql("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (2, 'BANCO')");
    tela_ = std::make_unique<TFormFechamentoCaixa_item>(Dm());
    tela_->FID_CAIXA = "10";
    // This text and the next come back in the printed header, as "Data(s)" and "Caixa(s)".
    tela_->FDATAS = "05/03/2024";
    tela_->FNomesCaixas = "10-CAIXA1";
    tela_->show();
    // The readings are recomputed by a worker on its own connection; without this wait a test
    // could run while it is still writing.
    tela_->AguardarEncerrantes();
  }
  void TearDown() override {
    // The screen uses the base fixture's data module, so it is destroyed first.
    tela_.reset();
    DiaCaixaTest::TearDown();
  }
  TFormFechamentoCaixa_item& Tela() { return *tela_; }
  void Selecionar(const char* nome) {
    const QList<QTreeWidgetItem*> nos = Tela().ListaFrentista->findItems(nome, Qt::MatchExactly);
    // A failed assertion leaves only this helper, not the calling test, which would go on with the
    // previous selection. It also keeps front() from running on an empty list.
    ASSERT_EQ(nos.size(), 1) << nome;
    Tela().ListaFrentista->setCurrentItem(nos.front());
  }
  // The operation dialog filled as a person would, then "OK".
  static void Preencher(TFormDespesa& d, int grupo, const char* historico, const char* valor, const char* conta) {
    d.show();
    // An index of -1 leaves no group chosen.
    d.cbxGrupo->setCurrentIndex(grupo);
    d.EditHistorico->setText(QString::fromUtf8(historico));
    d.EditValor->setText(QString::fromUtf8(valor));
    // A null account leaves the box untouched; a name that is not in the list gives -1 and clears
    // it.
    if (conta) d.cbxConta->setCurrentIndex(d.cbxConta->findText(QString::fromUtf8(conta)));
    d.OKClick();
  }
  std::string Pdf(const std::string& nome) { return TempFolder() + "/" + nome; }

  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<TFormFechamentoCaixa_item> tela_;
};

TEST_F(LancamentosConferenciaTest, AnExpenseOfTheAttendantOnTheOpeningsDate) {
  Selecionar("BETO");
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<TFormDespesa>([](TFormDespesa& d) {
    d.show();
    EXPECT_EQ(d.windowTitle(), QString("Lançar Despesa"));
    EXPECT_FALSE(d.cbxGrupo->isEnabled());
    // The attendant comes from the selection made in the screen's list, not from anything typed in
    // the dialog.
    EXPECT_EQ(d.IdVendedor(), 2);
    // The decimal comma is part of the check: "12,50" must be stored as 12.5.
    Preencher(d, -1, "LAVAGEM", "12,50", nullptr);
    return d.result();
  });
  mensagens_.Script({1});  // "DESPESA"
  Tela().BtnIncSangria->click();
  EXPECT_EQ(mensagens_.Texts().front(), "O que deseja lançar?");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_DESPESAS WHERE ID_CAIXA = 10 AND TIPO = 'DESPESA' AND "
                   "HISTORICO = 'LAVAGEM' AND VALOR = 12.5 AND ID_VENDEDOR = 2"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_DESPESAS WHERE HISTORICO = 'LAVAGEM' AND ID_CONTRIBUINTE = 1"), 1);
  EXPECT_EQ(Tela().PageControl->currentWidget(), Tela().TabSangria);

  // Closing the kind question lances nothing, not even an expense of no kind.
  const long long antes = Contar("SELECT COUNT(*) FROM CF_DESPESAS");
  // No button has this index, so it stands for closing the question without an answer.
  mensagens_.Script({99});
  Tela().BtnIncSangria->click();
  // Still the one dialog from the first entry: the operation dialog did not open a second time.
  EXPECT_EQ(dialogos.Count(), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_DESPESAS"), antes);
}

// The operation dialog keeps the other screens' spacing: each caption shows
// whole and apart from its box ("Descrição" touched it), and the boxes and
// buttons keep a margin from the frame and from each other.
TEST_F(LancamentosConferenciaTest, TheOperationDialogKeepsItsCaptionsApartFromTheirBoxes) {
  TFormDespesa d(Dm());
  // The account box is among the fields measured below, so the dialog is put in the mode that asks
  // for it.
  d.ExigirConta();
  d.show();
  // Lets the pending layout work finish, so that the positions read below are the final ones.
  QApplication::processEvents();
  // Maps a widget into the dialog's coordinates, so that widgets with different parents can be
  // compared.
  const auto area = [&d](QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
  auto* campos = d.findChild<QFormLayout*>();
  ASSERT_TRUE(campos);
  for (QWidget* campo : std::initializer_list<QWidget*>{d.cbxGrupo, d.cbxVendedor, d.EditHistorico, d.EditValor, d.cbxConta}) {
    auto* rotulo = qobject_cast<QLabel*>(campos->labelForField(campo));
    ASSERT_TRUE(rotulo) << campo->objectName().toStdString();
    const std::string nome = rotulo->text().toStdString();
    // A label narrower than its own text would be cut off.
    EXPECT_GE(rotulo->width(), rotulo->fontMetrics().horizontalAdvance(rotulo->text())) << nome;
    EXPECT_GE(area(campo).left() - area(rotulo).right(), 4) << nome;
    EXPECT_GE(area(rotulo).left(), 8) << nome;
    // QRect::right() is the last pixel inside, hence the -1: in a dialog 400 wide, a box ending at
    // pixel 391 has a margin of 399 - 391 = 8 and just passes.
    EXPECT_GE(d.width() - 1 - area(campo).right(), 8) << nome;
  }
  EXPECT_GE(area(d.btnCancelar).left() - area(d.btnOK).right(), 4);
  EXPECT_GE(d.width() - 1 - area(d.btnCancelar).right(), 8);
  EXPECT_GE(d.height() - 1 - area(d.btnCancelar).bottom(), 8);
}

TEST_F(LancamentosConferenciaTest, DeletingABleedingRemovesOnlyThatRowOfThisOpening) {
  Tela().btnSangria->click();
  db::TQuery& sangrias = Tela().Conferencia().sqlSangrias;
  // The delete works on the current row of this query, so the row is located first.
  ASSERT_TRUE(sangrias.Locate("ID", {1}));
  mensagens_.Script({1});  // "NÃO"
  Tela().BtnExcSangria->click();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_DESPESAS WHERE ID = 1"), 1);
  // After a "no" the row must still be in the list, and it is made current again for the second
  // try.
  ASSERT_TRUE(sangrias.Locate("ID", {1}));
  mensagens_.Script({0});
  Tela().BtnExcSangria->click();
  // Two copies of the text: the question came up once for each click.
  EXPECT_EQ(mensagens_.Texts(), (std::vector<std::string>(2, "Confirma Exclusão da Sangria?")));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_DESPESAS WHERE ID = 1"), 0);
  // The table keeps three rows while the list shows two, so one of them lies outside this list.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_DESPESAS"), 3);
  EXPECT_EQ(sangrias.RecordCount(), 2);
}

TEST_F(LancamentosConferenciaTest, ShortageAndSurplusEntriesMoveThePhysicalTotal) {
  auto dialogos = std::make_unique<testing_ui::ModalAnswerer>();
  // A surplus of 30,00 on the account picked; "OK" without an account is refused first.
  dialogos->On<TFormDespesa>([this](TFormDespesa& d) {
    Preencher(d, 3, "SOBRA DO DIA", "30,00", nullptr);
    EXPECT_TRUE(mensagens_.Saw("Favor informar a conta."));
    // The refused "OK" must leave the dialog unaccepted, so that the same dialog can be filled
    // again with an account.
    EXPECT_NE(d.result(), QDialog::Accepted);
    Preencher(d, 3, "SOBRA DO DIA", "30,00", "BANCO");
    return d.result();
  });
  Tela().BtnLancaFalta->click();
  // Group index 3 is stored as SOBRA with type C, and the account name as its id, 2.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONTAS_POSTO WHERE ID_TURNO = 10 AND TIPO = 'C' AND GRUPO = 'SOBRA' "
                   "AND ID_CONTA = 2 AND VALOR = 30 AND DESCRICAO = 'SOBRA DO DIA'"),
            1);
  Tela().btnResultado->click();
  EXPECT_EQ(Tela().LabelTotalFisico->text(), QString::fromUtf8("Total do Caixa Físico R$ 412,96"));  // 442,96 - 30,00

  // No group chosen: a debit with no group, which raises the physical total.
  dialogos.reset();
  dialogos = std::make_unique<testing_ui::ModalAnswerer>();
  dialogos->On<TFormDespesa>([](TFormDespesa& d) {
    Preencher(d, -1, "SEM GRUPO", "30,00", "CAIXA");
    return d.result();
  });
  Tela().BtnLancaFalta->click();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONTAS_POSTO WHERE ID_TURNO = 10 AND TIPO = 'D' AND "
                   "COALESCE(GRUPO, '') = '' AND ID_CONTA = 1"),
            1);
  Tela().btnResultado->click();
  // The debit of 30,00 cancels the surplus: 412,96 + 30,00 = 442,96.
  EXPECT_EQ(Tela().LabelTotalFisico->text(), QString::fromUtf8("Total do Caixa Físico R$ 442,96"));

  Tela().btnFaltaSobra->click();
  db::TQuery& movimentos = Tela().Conferencia().sqlFaltaSobra;
  ASSERT_TRUE(movimentos.Locate("DESCRICAO", {"SOBRA DO DIA"}));
  mensagens_.Script({0});
  Tela().BtnExcFalta->click();
  EXPECT_TRUE(mensagens_.Saw("Confirma Exclusão do movimento?"));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONTAS_POSTO WHERE DESCRICAO = 'SOBRA DO DIA'"), 0);
  // The two entries made here were each stored once and one is now gone, so three rows means the
  // day began with two.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONTAS_POSTO"), 3);
}

TEST_F(LancamentosConferenciaTest, ThePrintedConferenceCarriesTheResultAndTheTickedSections) {
  const std::string pdf = Pdf("caixa.pdf");
  // Starts from default output settings, then names a PDF file, so that printing needs neither a
  // printer nor a dialog.
  Tela().SaidaCaixa = {};
  Tela().SaidaCaixa.Kind = report::TOutputKind::Pdf;
  Tela().SaidaCaixa.FileName = pdf;
  Tela().chkImprimeEncerrantes->setChecked(true);
  Tela().chkImprimeVales->setChecked(true);
  Tela().BtnImprimir->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  EXPECT_TRUE(Tela().isEnabled());
  const std::string texto = testing_support::PdfText(pdf);
  // The figures hang together: fuel at 172,80 and 135,96 plus products at 60,00 gives 368,76, and
  // the physical 442,96 less that leaves the surplus of 74,20.
  for (const char* esperado :
       {"RELATÓRIO DO CAIXA", "Data(s): 05/03/2024", "Caixa(s): 10-CAIXA1", "GASOLINA COMUM", "172,80",
        "VENDAS DE PRODUTOS", "60,00", "368,76", "CAIXA FÍSICO", "R$ 442,96", "SOBRA R$ 74,20",
        "OUTRAS INFORMAÇÕES", "CANCELAMENTOS", "R$ 5,00", "AFERIÇÕES", "LT5,000", "R$ 28,95",
        "TOTAIS POR VENDEDOR", "TOTAIS POR VALE", "TRANSPORTES X", "150,00", "TOTAIS POR BICO", "ETANOL"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(texto.find("TOTAIS POR PRODUTO"), std::string::npos) << "not ticked";
  EXPECT_EQ(texto.find("Vendedor: "), std::string::npos);

  // One attendant: no per-attendant section, and the attendant is named.
  Selecionar("ANA");
  // Prints to the same file name again, so the text read next is that of the second report.
  Tela().BtnImprimir->click();
  const std::string ana = testing_support::PdfText(pdf);
  EXPECT_NE(ana.find("Vendedor: ANA"), std::string::npos) << ana;
  EXPECT_EQ(ana.find("TOTAIS POR VENDEDOR"), std::string::npos) << ana;
  EXPECT_NE(ana.find("FALTA R$ 5,80"), std::string::npos) << ana;
}

// The note of the orders paid at the desk is long: it prints whole, on lines
// of its own in the TOTAL row, beside the total and above what follows.
TEST_F(LancamentosConferenciaTest, TheDeskNoteStaysInsideTheTotalRow) {
  const std::string pdf = Pdf("caixa.pdf");
  Tela().SaidaCaixa = {};
  Tela().SaidaCaixa.Kind = report::TOutputKind::Pdf;
  Tela().SaidaCaixa.FileName = pdf;
  Tela().BtnImprimir->click();  // loads the conference's lists
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();

  cashier::TOpcoesRelatorioCaixa opcoes;
  // A total of 100 against 90 gives a shortage, whose text starts with "FALTA R$ 10,00"; that
  // start is how the note is found among the prepared texts.
  opcoes.TextoDiferenca = cashier::CalcularTotais(100, 90, 0, 0, 1).TextoDiferenca;
  report::TReport relatorio;
  // Built directly rather than read from a PDF, because the test needs the position of each text
  // and not just its words.
  cashier::MontarRelatorioCaixa(relatorio, Tela().Conferencia(), {"05/03/2024", "10-CAIXA1", ""}, opcoes);
  // The pointers collected below point into this object, so it must outlive them.
  const report::TPreparedReport preparado = relatorio.Prepare();
  const report::TPreparedText *nota = nullptr, *outras = nullptr;
  std::vector<const report::TPreparedText*> textos;
  for (const report::TPreparedPage& pagina : preparado.Pages)
    for (const report::TPreparedItem& item : pagina.Items)
      if (const auto* t = std::get_if<report::TPreparedText>(&item)) {
        std::string junto;
        // Joins the wrapped lines with single spaces, so that a text can be compared with its
        // unbroken form.
        for (const report::TPreparedLine& l : t->Lines) junto += (junto.empty() ? "" : " ") + l.Text;
        if (junto.rfind("FALTA R$ 10,00", 0) == 0) nota = t;
        if (junto == "OUTRAS INFORMAÇÕES") outras = t;
        textos.push_back(t);
      }
  ASSERT_NE(nota, nullptr);
  ASSERT_NE(outras, nullptr);
  std::string junto;
  for (const report::TPreparedLine& l : nota->Lines) junto += (junto.empty() ? "" : " ") + l.Text;
  EXPECT_EQ(junto, opcoes.TextoDiferenca) << "the note prints whole";
  // At least two lines show that the note really wrapped; on a single line the checks below would
  // prove little.
  EXPECT_GE(nota->Lines.size(), 2u);
  report::detail::TTextMeasurer medida;
  // Each line is measured again with a huge width, so that it cannot break and its natural width
  // comes out; 0.01 absorbs rounding.
  for (const report::TPreparedLine& l : nota->Lines)
    EXPECT_LE(medida.Break(l.Text, nota->Font, 1e6, false).front().Width, nota->Bounds.Width + 0.01) << l.Text;
  EXPECT_LE(nota->Bounds.Top + nota->Bounds.Height, outras->Bounds.Top + 0.01) << "the next rows move down";
  // No other text of the page shares the note's box.
  for (const report::TPreparedText* t : textos) {
    if (t == nota) continue;
    // Two boxes cross only when they overlap both across and down. The comparisons are strict, so
    // boxes that merely touch do not count: with the note ending at 30, a text starting at 30
    // gives 30 < 30, false.
    const bool cruza = t->Bounds.Left < nota->Bounds.Left + nota->Bounds.Width &&
                       nota->Bounds.Left < t->Bounds.Left + t->Bounds.Width &&
                       t->Bounds.Top < nota->Bounds.Top + nota->Bounds.Height &&
                       nota->Bounds.Top < t->Bounds.Top + t->Bounds.Height;
    EXPECT_FALSE(cruza) << (t->Lines.empty() ? std::string() : t->Lines.front().Text);
  }
}

TEST_F(LancamentosConferenciaTest, TheCardListGoesToTheFileNamedInTheSaveDialog) {
  // Opens the card list, which is what gets printed.
  Tela().btnCartoes->click();
  const std::string pdf = Pdf("cartoes.pdf");
  auto dialogos = std::make_unique<testing_ui::ModalAnswerer>();
  dialogos->On<QFileDialog>([&pdf](QFileDialog& d) {
    EXPECT_EQ(d.defaultSuffix(), QString("pdf"));
    // The handler plays the user: it names the file and accepts, and the report must land at
    // exactly that path.
    d.selectFile(QString::fromStdString(pdf));
    return int(QDialog::Accepted);
  });
  mensagens_.Script({1});  // "PDF"
  Tela().BtnImprimirCartoes->click();
  EXPECT_EQ(mensagens_.Messages().front().buttons, (std::vector<std::string>{"Impressora", "PDF", "Tela"}));
  const std::string texto = testing_support::PdfText(pdf);
  // The total is the sum of the two card amounts: 57,00 + 20,00 = 77,00.
  for (const char* esperado :
       {"RELATÓRIO DE CARTÕES DO CAIXA", "Data/Hora", "Rede", "Host", "NSU", "REDECARD", "ELO DEBITO", "111",
        "57,00", "20,00", "TOTAL", "77,00"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;

  // Cancelling the save dialog prints nothing.
  std::filesystem::remove(pdf);
  dialogos.reset();
  dialogos = std::make_unique<testing_ui::ModalAnswerer>();
  dialogos->On<QFileDialog>([](QFileDialog&) { return int(QDialog::Rejected); });
  // The earlier answer was used up by the first print, so "PDF" is queued again.
  mensagens_.Script({1});
  Tela().BtnImprimirCartoes->click();
  EXPECT_FALSE(std::filesystem::exists(pdf));

  // The wallet list takes the same route, with its own button and file name.
  Tela().btnCarteiras->click();
  const std::string carteiras = Pdf("carteiras.pdf");
  dialogos.reset();
  dialogos = std::make_unique<testing_ui::ModalAnswerer>();
  dialogos->On<QFileDialog>([&carteiras](QFileDialog& d) {
    d.selectFile(QString::fromStdString(carteiras));
    return int(QDialog::Accepted);
  });
  mensagens_.Script({1});
  Tela().BtnImprimirCarteiras->click();
  const std::string wallet = testing_support::PdfText(carteiras);
  EXPECT_NE(wallet.find("PIX"), std::string::npos) << wallet;
  EXPECT_NE(wallet.find("15,96"), std::string::npos) << wallet;
}

}  // namespace
