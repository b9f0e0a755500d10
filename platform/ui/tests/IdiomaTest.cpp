// Qt's own dialogs, calendars and date editors speak the program's language.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include "platform/ui/Idioma.h"
#include "tests/ui/ScreenTest.h"

namespace {

class IdiomaTest : public ::testing::Test {
protected:
  // The application is created first because translators are installed on it. The fatal assertion
  // keeps the test bodies from running with untranslated texts.
  void SetUp() override {
    testing_ui::App();
    ASSERT_TRUE(ui::UsarPortuguesDoBrasil())
        << "Qt's translations are missing from " << ui::PastaTraducoesQt() << " (qt6-translations-l10n)";
  }
};

TEST_F(IdiomaTest, DatesAndCalendarsArePortuguese) {
  EXPECT_EQ(QLocale().monthName(12), QStringLiteral("dezembro"));
  // Qt counts weekdays from Monday as 1. Comparing three letters accepts the short name with or
  // without a trailing dot.
  EXPECT_EQ(QLocale().dayName(1, QLocale::ShortFormat).left(3), QStringLiteral("seg"));
  QCalendarWidget calendario;
  EXPECT_EQ(calendario.locale().name(), QStringLiteral("pt_BR"));
  QDateEdit data(QDate(2026, 12, 16));
  EXPECT_EQ(data.text(), QStringLiteral("16/12/2026"));
}

TEST_F(IdiomaTest, QtsOwnDialogsArePortuguese) {
  QFileDialog dialogo;
  // The button box is a child widget only in Qt's own dialog; a native one would leave nothing for
  // findChild to reach.
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  QStringList textos;
  // The mnemonic marker is removed before comparing, so "&Salvar" counts as "Salvar".
  for (const QPushButton* botao : dialogo.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
    textos << botao->text().remove('&');
  EXPECT_TRUE(textos.contains(QStringLiteral("Cancelar"))) << textos.join(", ").toStdString();
  EXPECT_TRUE(textos.contains(QStringLiteral("Salvar"))) << textos.join(", ").toStdString();
}

// The test process sets itself up as the program does, more than once.
TEST_F(IdiomaTest, ASecondSetUpKeepsOneTranslator) {
  // SetUp has already made this call, so the counts below would show 2 if a repeated call
  // installed its objects again.
  EXPECT_TRUE(ui::UsarPortuguesDoBrasil());
  EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 1);
  EXPECT_EQ(QCoreApplication::instance()->findChildren<QObject*>("DialogosDeArquivo").size(), 1);
}

}  // namespace
