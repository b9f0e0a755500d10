// The three small dialogs that other screens reuse: the shift choice, the
// colour-service line and the password prompt.
#include <gtest/gtest.h>

#include <QToolButton>

#include <QLabel>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/screens/FormColorService.h"
#include "core/screens/FormEscolha.h"
#include "core/screens/PasswordDlg2.h"
#include "core/tests/DataModuleFixture.h"
#include "tests/ui/ScreenTest.h"

namespace {

// Drives the dialogs without a modal loop: each is shown, filled through its widgets, closed by a
// click, and then asked for its result. The same dialog object is shown several times, because
// what is renewed and what is kept between two uses is part of what is checked. The colour-service
// dialog also needs the data module's fixture and a recorder for its warnings; the other two need
// only the application object.
TEST(FormEscolhaTest, ProposesTodayAndTheShiftOfTheTime) {
  testing_ui::App();
  core::TFormEscolha escolha;
  struct Caso {
    QTime hora;
    const char* turno;
  };
  // Each shift is tried at its first moment and just before the next: 11:59:59.5 is still morning,
  // 12:00 is afternoon and 18:00 is night.
  const Caso casos[] = {{QTime(0, 0), "MANHÃ"},          {QTime(11, 59, 59, 500), "MANHÃ"},
                        {QTime(12, 0), "TARDE"},         {QTime(17, 59, 59, 900), "TARDE"},
                        {QTime(18, 0), "NOITE"},         {QTime(23, 59, 59, 999), "NOITE"}};
  for (const Caso& caso : casos) {
    const QDate dia(2024, 3, 15);
    // The clock is replaced before showing, since the proposal is made then. The references it
    // captures live only for this round of the loop.
    escolha.Agora = [&] { return QDateTime(dia, caso.hora); };
    // A text that is no shift of the table, so a proposal that was not made would be noticed.
    escolha.cbxTurno->setCurrentText(QStringLiteral("OUTROS"));
    escolha.show();
    EXPECT_EQ(escolha.cbxTurno->currentText(), QString::fromUtf8(caso.turno)) << caso.hora.toString().toStdString();
    EXPECT_EQ(escolha.Data->date(), dia);
    EXPECT_EQ(escolha.LabelTitulo->text(), QStringLiteral("Informar o turno"));
    escolha.hide();
  }
}

TEST(FormEscolhaTest, KeepsTheAttendantsAndTakesAnyShiftText) {
  testing_ui::App();
  core::TFormEscolha escolha;
  escolha.show();
  escolha.EditFrentistas->setText(QStringLiteral("JOÃO, MARIA"));
  // The shift is free text: one that is never proposed is kept as typed.
  escolha.cbxTurno->setCurrentText(QStringLiteral("MADRUGADA"));
  escolha.btnGravar->click();
  EXPECT_EQ(escolha.result(), QDialog::Accepted);
  EXPECT_EQ(escolha.cbxTurno->currentText(), QStringLiteral("MADRUGADA"));

  escolha.show();  // the next use proposes a shift again, the attendants stay
  EXPECT_EQ(escolha.EditFrentistas->text(), QStringLiteral("JOÃO, MARIA"));
  escolha.btnSair->click();
  EXPECT_EQ(escolha.result(), QDialog::Rejected);
  escolha.show();
  escolha.btnFechar->click();
  EXPECT_EQ(escolha.result(), QDialog::Rejected);
}

TEST(PasswordDlg2Test, TwentyCharactersAtMostAndItsTwoAnswers) {
  testing_ui::App();
  core::TPasswordDlg2 senha;
  senha.show();
  EXPECT_EQ(senha.LabelTitulo->text(), QStringLiteral("Senha"));
  EXPECT_EQ(senha.Password->echoMode(), QLineEdit::Password);
  // Typed key by key, 24 characters in all; the last four are dropped.
  QTest::keyClicks(senha.Password, QStringLiteral("123456789012345678901234"));
  EXPECT_EQ(senha.Password->text(), QStringLiteral("12345678901234567890"));
  senha.OKBtn->click();
  EXPECT_EQ(senha.result(), QDialog::Accepted);
  senha.show();
  senha.CancelBtn->click();
  EXPECT_EQ(senha.result(), QDialog::Rejected);
}

class FormColorServiceTest : public DataModuleTest {
protected:
  void SetUp() override {
    // The application object must exist before a widget is created.
    testing_ui::App();
    DataModuleTest::SetUp();
  }
};

TEST_F(FormColorServiceTest, ConfirmsOnlyADescriptionWithAPriceAboveZero) {
  core::TFormColorService tela(Dm());
  tela.show();
  testing_ui::MessageRecorder mensagens;
  struct Caso {
    const char* descricao;
    const char* preco;
    bool aceita;
  };
  const Caso casos[] = {{"", "10,00", false},     {"AZUL", "0,00", false}, {"AZUL", "", false},
                        {"AZUL", "-5,00", false}, {"   ", "12,50", true},  {"AZUL METÁLICO", "0,01", true}};
  for (const Caso& caso : casos) {
    // An accepted case leaves its result on the dialog, so it is reset before each click.
    tela.setResult(QDialog::Rejected);
    tela.EditDescricao->setText(QString::fromUtf8(caso.descricao));
    tela.Valor->setText(QString::fromUtf8(caso.preco));
    const std::size_t antes = mensagens.Messages().size();
    tela.btnConfirma->click();
    EXPECT_EQ(tela.result() == QDialog::Accepted, caso.aceita) << caso.descricao << " " << caso.preco;
    if (caso.aceita) {
      EXPECT_EQ(mensagens.Messages().size(), antes);
      // Confirming closed the dialog, so it is shown again for the next case.
      tela.show();
      continue;
    }
    // Stops the test here if there is no new message, as the next line reads the last one.
    ASSERT_EQ(mensagens.Messages().size(), antes + 1);
    const ui::MessageRequest& aviso = mensagens.Messages().back();
    EXPECT_EQ(aviso.text, "Favor preencher os valores!");
    EXPECT_EQ(aviso.title, "Aviso");
    EXPECT_EQ(aviso.buttons, (std::vector<std::string>{"SIM", "NÃO"}));
  }
  // The reused screen keeps what was typed.
  EXPECT_EQ(tela.EditDescricao->text(), QStringLiteral("AZUL METÁLICO"));
  // The price comes back as a number from the text "0,01", the smallest one accepted above.
  EXPECT_DOUBLE_EQ(tela.Preco(), 0.01);
}

}  // namespace
