/*
 * Drives the real dialog over a seeded month and checks the messages shown, the files written to a
 * temporary folder and the rows changed in the database. Tests prepare data or profile first where
 * that matters, then get the screen from Tela(), which builds it on first use for March 2024. A
 * recorder captures and answers the message boxes, and an answerer closes other dialogs, so a run
 * needs no user.
 */
#include "taxfiles/screens/contribuicoes/FormGeracao.h"

#include <QProgressBar>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "core/Exec.h"
#include "core/screens/base/FormLogin.h"
#include "platform/ui/InputQuery.h"
#include "taxfiles/geracao/contribuicoes/tests/LinhasSped.h"
#include "taxfiles/geracao/contribuicoes/tests/MesPosto.h"
#include "tests/ui/ScreenTest.h"

namespace taxfiles::contribuicoes_dados {
namespace {

class FormGeracaoTest : public MesPostoTest {
protected:
  void SetUp() override {
    testing_ui::App();
    MesPostoTest::SetUp();
    // The tests that generate or rewrite under this profile meet no login. A test that needs
    // another profile must set it before its first call of Tela().
    Dm().xPerfil = 1;
  }
  void TearDown() override {
    // The screen works on the data module, so it has to go before the base fixture takes that
    // down.
    tela_.reset();
    MesPostoTest::TearDown();
  }

  // Created on first use, so that a test can still change the profile or the seeded rows before
  // the screen exists.
  TFormGeracao& Tela() {
    if (!tela_) {
      tela_ = std::make_unique<TFormGeracao>(Dm());
      // Redirects the output before any run, so Sped.txt and erro.txt stay out of the real data
      // folder.
      tela_->Pasta = TempFolder();
      tela_->show();
      tela_->AguardarAcoes();
      // setDate() refreshes the version, which becomes 006, but does not run EDataFExit(), so the
      // regime boxes keep their initial choices.
      tela_->EDataI->setDate(QDate(2024, 3, 1));
      tela_->EDataF->setDate(QDate(2024, 3, 31));
    }
    return *tela_;
  }
  std::string Arquivo(const char* nome) const { return (std::filesystem::path(TempFolder()) / nome).string(); }

  testing_ui::MessageRecorder mensagens_;
  testing_ui::ModalAnswerer modais_;
  std::unique_ptr<TFormGeracao> tela_;
};

// The fields, the pages, the buttons and the progress bar keep a margin
// from the frame.
TEST_F(FormGeracaoTest, TheBodyKeepsAMarginFromTheFrame) {
  QApplication::processEvents();
  testing_ui::EsperaDentroDaMoldura(Tela(), {Tela().EDataI, Tela().cbxIndApuracao, Tela().cxButton1, Tela().ProgressB});
}

// A period typed with its end before its start is refused before the
// library writes anything.
TEST_F(FormGeracaoTest, APeriodEndingBeforeItStartsIsRefused) {
  testing_ui::DigitarData(Tela().EDataI, QStringLiteral("31032024"));
  testing_ui::DigitarData(Tela().EDataF, QStringLiteral("01032024"));
  QTest::mouseClick(Tela().cxButton1, Qt::LeftButton);
  // A single message shows that the refusal is all the user gets, with no success or error report
  // after it.
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0],
            "O período termina antes de começar: a data final (01/03/2024) é anterior à data inicial (31/03/2024). "
            "Corrija o período e gere o arquivo de novo.");
  EXPECT_FALSE(std::filesystem::exists(Arquivo("Sped.txt")));
}

TEST_F(FormGeracaoTest, TheDefaultsMakeAnOriginalFileWithoutApportionment) {
  TFormGeracao& t = Tela();
  const TOpcoesGeracao o = t.Opcoes();
  // The version of the period's layout.
  EXPECT_EQ(o.Versao, "006");
  EXPECT_FALSE(o.Retificadora);
  EXPECT_EQ(o.IndSitEsp, "");
  EXPECT_EQ(o.IndNatPJ, "00");
  EXPECT_EQ(o.IndAtiv, "1");
  // Empty although the chosen item reads "0 - Nenhum", whereas the "9" below comes from the item
  // at index 3.
  EXPECT_EQ(o.IndEscri, "");
  EXPECT_EQ(o.IndRegCum, "9");
  EXPECT_FALSE(o.UsarRateio);

  t.cbx0110_3->setCurrentIndex(1);
  // Claims to have opened any address, so no real viewer starts during the test.
  ui::ScopedUrlHandler urls([](const std::string&) { return true; });
  // The gauge moves while the file is generated, a step at a time through
  // each list (units, natures, participants, items, documents).
  std::vector<int> passos;
  QObject::connect(t.ProgressB, &QProgressBar::valueChanged, [&passos](int v) { passos.push_back(v); });
  t.cxButton1->click();
  // Counts only the rises, because the gauge falls back when a new list begins: 1, 2, 1, 3 holds
  // two advances.
  int avancos = 0;
  for (std::size_t i = 1; i < passos.size(); ++i) avancos += passos[i] > passos[i - 1];
  EXPECT_GE(avancos, 5) << testing::PrintToString(passos);

  ASSERT_FALSE(mensagens_.Texts().empty());
  EXPECT_EQ(mensagens_.Texts().back(), "Arquivo gerado com sucesso " + Arquivo("Sped.txt"));
  EXPECT_EQ(mensagens_.Messages().back().kind, core::MessConfirma);
  const TLinhasSped f(Arquivo("Sped.txt"));
  testing_support::CheckSpedFrame(f.Linhas());
  // Index 0 is the record's own name, so index 2 is the second field, with "0" for an original
  // file.
  EXPECT_EQ(f["0000"].at(0)[2], "0");
  // The checked "Não Utilizar Rateio" box keeps this record out of the file.
  EXPECT_EQ(f.Conta("0111"), 0u);
  EXPECT_EQ(t.ProgressB->value(), t.ProgressB->maximum());
}

TEST_F(FormGeracaoTest, ARunWithARefusedRecordSaysSoAndOpensTheErrorListByItsPath) {
  std::vector<std::string> abertos;
  // Returning true means the list was taken by a viewer, so no fallback box follows and the last
  // recorded message stays the run's final one.
  ui::ScopedUrlHandler urls([&abertos](const std::string& url) {
    abertos.push_back(url);
    return true;
  });
  TFormGeracao& t = Tela();
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET CNPJ = NULL");  // 0000 and 0140 require it
  t.cxButton1->click();

  EXPECT_EQ(mensagens_.Texts().back(), "Arquivo gerado com Erro " + Arquivo("Sped.txt"));
  ASSERT_EQ(abertos.size(), 1u);
  // The URL is decoded back to a path before comparing, since it may hold escaped characters.
  EXPECT_EQ(QUrl(QString::fromStdString(abertos[0])).toLocalFile().toStdString(),
            std::filesystem::absolute(Arquivo("erro.txt")).string());
}

// A product whose revenue bears no contribution without its nature of
// revenue: the file is written with the field empty, the final message
// names the product and says where to fill the code in, and erro.txt lists
// the empty field.
TEST_F(FormGeracaoTest, AProductWithoutItsNatureOfRevenueIsNamedInTheFinalMessage) {
  Conn().ExecSQL("UPDATE PRODUTOS SET COD_NATUREZA = NULL WHERE ID = 1");
  std::vector<std::string> abertos;
  ui::ScopedUrlHandler urls([&abertos](const std::string& url) {
    abertos.push_back(url);
    return true;
  });
  TFormGeracao& t = Tela();
  QTest::mouseClick(t.cxButton1, Qt::LeftButton);

  EXPECT_EQ(mensagens_.Texts().back(),
            "Arquivo gerado com Erro " + Arquivo("Sped.txt") +
                "\n\nRegistros M410 e M810, campo NAT_REC: o produto 1 (GASOLINA COMUM) tem receita sem contribuição "
                "(CST 04) e não tem o código da natureza da receita, que o validador exige. Informe o código (tabelas "
                "4.3.10 a 4.3.16 do EFD-Contribuições) em Cadastros → Produtos (página FISCAL, campo Cód. Natureza) e "
                "gere o arquivo de novo.");
  // A missing code ends the run as one with errors, so the error list is opened once here too.
  EXPECT_EQ(abertos.size(), 1u);
  const TLinhasSped f(Arquivo("Sped.txt"));
  // The record is written with its amount of 60,00 and an empty code, and it is the only M410 in
  // the file.
  EXPECT_EQ(f["M410"], (std::vector<std::vector<std::string>>{{"M410", "", "60,00", "", ""}}));
}

TEST_F(FormGeracaoTest, AnAbandonedReceiptPromptStopsTheRun) {
  // Rejecting the dialog makes the receipt callback return nullopt.
  modais_.On<QDialog>([](QDialog&) { return int(QDialog::Rejected); });
  TFormGeracao& t = Tela();
  // Index 1 is "Retificadora", the choice that makes the run ask for the earlier receipt.
  t.cbxTipo->setCurrentIndex(1);
  t.cxButton1->click();
  EXPECT_EQ(mensagens_.Texts().back(),
            "Geração interrompida: o número do recibo da escrituração anterior não foi informado.");
  EXPECT_FALSE(std::filesystem::exists(Arquivo("Sped.txt")));
}

TEST_F(FormGeracaoTest, TheYearOfTheEndDateSetsTheLayout) {
  TFormGeracao& t = Tela();
  // The version is that of the period's start: 002 until June 2012, 003 from July.
  t.EDataI->setDate(QDate(2012, 1, 1));
  t.EDataF->setDate(QDate(2012, 1, 31));
  // Called by hand because setDate() does not emit editingFinished.
  t.EDataFExit();
  EXPECT_EQ(t.EditVersao->text(), "002");
  // The adjustment for 2012 moved the box from its initial "9" to the item with code "0".
  EXPECT_EQ(t.Opcoes().IndRegCum, "0");
  t.EDataI->setDate(QDate(2012, 12, 1));
  t.EDataF->setDate(QDate(2012, 12, 31));
  t.EDataFExit();
  EXPECT_EQ(t.EditVersao->text(), "003");
  t.EDataI->setDate(QDate(2024, 12, 1));
  t.EDataF->setDate(QDate(2024, 12, 31));
  // Stands for a version typed by the user; leaving the end date puts the period's own back,
  // though no date has changed since.
  t.EditVersao->setText("003");
  t.EDataFExit();
  EXPECT_EQ(t.EditVersao->text(), "006");
}

// A version typed over the period's is refused before the library writes
// anything: the validator takes the file in the layout of its period only.
TEST_F(FormGeracaoTest, AVersionThatIsNotThePeriodsIsRefused) {
  TFormGeracao& t = Tela();
  // Set after Tela() has set the dates, because a later date change would restore 006.
  t.EditVersao->setText("003");
  t.cxButton1->click();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0],
            "O período que começa em 01/03/2024 é do leiaute 006 do EFD-Contribuições, e a versão escolhida é 003: o "
            "validador só aceita o arquivo no leiaute do seu período. Escolha a versão 006 e gere o arquivo de novo.");
  EXPECT_FALSE(std::filesystem::exists(Arquivo("Sped.txt")));
}

TEST_F(FormGeracaoTest, TheTaxRewriteAsksFirstAndRunsForThePeriod) {
  TFormGeracao& t = Tela();
  // Each scripted number is the index of the button pressed in the next message box.
  mensagens_.Script({1});  // "NÃO"
  t.cxButton3->click();
  EXPECT_EQ(Valor("SELECT CPIS_CST FROM TNOTAITEM WHERE HANDLE = 21").AsString(), "99");
  // The first 0 answers "SIM" to the question and the second closes the success message.
  mensagens_.Script({0, 0});
  t.cxButton3->click();
  EXPECT_EQ(mensagens_.Texts().back(), "Dados atualizados com sucesso!");
  EXPECT_EQ(mensagens_.Messages().back().kind, core::MessConfirma);
  EXPECT_EQ(Valor("SELECT CPIS_CST FROM TNOTAITEM WHERE HANDLE = 21").AsString(), "01");
}

TEST_F(FormGeracaoTest, BothButtonsAskForASupervisorWhenTheProfileMayNotUseThem) {
  // Set before Tela(), because the screen reads the profile while it is being built.
  Dm().xPerfil = 5;  // no permission rows
  int logins = 0;
  modais_.On<core::TFormLogin>([&logins](core::TFormLogin&) {
    ++logins;
    return int(QDialog::Rejected);
  });
  TFormGeracao& t = Tela();
  t.cxButton1->click();
  t.cxButton3->click();
  // One login for each button. With both refused, neither handler ran, as the absent file and the
  // unchanged row confirm.
  EXPECT_EQ(logins, 2);
  EXPECT_FALSE(std::filesystem::exists(Arquivo("Sped.txt")));
  EXPECT_EQ(Valor("SELECT CPIS_CST FROM TNOTAITEM WHERE HANDLE = 21").AsString(), "99");
}

}  // namespace
}  // namespace taxfiles::contribuicoes_dados
