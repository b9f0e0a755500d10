/*
 * Checks the static helpers of TExec, first on plain strings and then on Qt widgets. The text
 * tests compare returned strings. The key tests cover both the rule for a single character and the
 * behaviour of an edit that receives real key events through QTest. Tests that build a widget call
 * testing_ui::App() first, because Qt needs an application object before any widget exists.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include "core/Exec.h"
#include "platform/ui/Tag.h"
#include "tests/ui/ScreenTest.h"

using core::TExec;

// The name tells on which side the fill goes: "7" at width 3 gets two zeros in front. "Ção" has
// three characters in five UTF-8 bytes, so width 5 must add two dots where a byte count would add
// none.
TEST(TExecText, PaddingFillsButNeverCuts) {
  EXPECT_EQ(TExec::AjustaEsquerda("7", 3, '0'), "007");
  EXPECT_EQ(TExec::AjustaDireita("AB", 5, ' '), "AB   ");
  EXPECT_EQ(TExec::AjustaEsquerda("ABCDE", 3, ' '), "ABCDE");
  EXPECT_EQ(TExec::AjustaDireita("ABCDE", 3, ' '), "ABCDE");
  // Width counts characters, not bytes.
  EXPECT_EQ(TExec::AjustaDireita("Ção", 5, '.'), "Ção..");
}

TEST(TExecText, RemoveCaractesresEspeciaisKeepsBlanksAndLetters) {
  EXPECT_EQ(TExec::RemoveCaractesresEspeciais("(11) 3456-7890"), "11 34567890");
  EXPECT_EQ(TExec::RemoveCaractesresEspeciais("a.b,c/d\\e-f(g)"), "abcdefg");
}

// The punctuation has to go before the length decides: "123.456.789-09" is 14 characters as typed
// but 11 without it, so it is a CPF and not a CNPJ. Any length other than 11 or 14 gives an empty
// string.
TEST(TExecText, FormataCnpjCpfByLength) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"123.456.789-09", "123.456.789-09"},
      {"12345678909", "123.456.789-09"},
      {"12345678000195", "12.345.678/0001-95"},
      {"12.345.678/0001-95", "12.345.678/0001-95"},
      {"12345", ""},
      {"", ""},
      {"ABCDEFGHIJK", "ABC.DEF.GHI-JK"},  // no digit check, as the callers expect
  };
  for (const Case& c : cases) EXPECT_EQ(TExec::Formata_CNPJ_CPF(c.in), c.out) << c.in;
}

TEST(TExecText, RetiraAcentoUsesItsTableOnly) {
  EXPECT_EQ(TExec::RetiraAcento("áàéèíìóòúùãõüôÁÀÉÈÍÌÓÒÚÙÃÕÜÇçÔ"),
            "aaeeiioouuaouoAAEEIIOOUUAOUCcO");
  EXPECT_EQ(TExec::RetiraAcento("Ação"), "Acao");
  // Circumflex a and e are not in the table.
  EXPECT_EQ(TExec::RetiraAcento("âêÂÊ"), "âêÂÊ");
  EXPECT_EQ(TExec::RetiraAcento("plain 123"), "plain 123");
}

// The character is passed by reference, and a refused key is turned into the null character.
// Backspace (0x08) has to pass, or the user could not correct the field.
TEST(TExecKeys, ApenasNumerosRule) {
  for (QChar key : {QChar('0'), QChar('5'), QChar('9'), QChar(0x08)}) {
    QChar k = key;
    TExec::ApenasNumeros(nullptr, k);
    EXPECT_EQ(k, key);
  }
  for (QChar key : {QChar('a'), QChar(' '), QChar('-'), QChar(0x00E7)}) {
    QChar k = key;
    TExec::ApenasNumeros(nullptr, k);
    EXPECT_TRUE(k.isNull()) << static_cast<int>(key.unicode());
  }
}

TEST(TExecKeys, ApenasNumerosOnAnEditKeepsOnlyDigits) {
  testing_ui::App();
  QLineEdit edit;
  TExec::ApenasNumeros(&edit);
  QTest::keyClicks(&edit, "12a3-4 5");
  EXPECT_EQ(edit.text(), "12345");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "1234");
}

// The company's "CPF / CNPJ" asks its look-up question when the field is left:
// Tab and Enter must leave a digit-only edit as they leave any other.
TEST(TExecKeys, ApenasNumerosLetsTabAndEnterThrough) {
  testing_ui::App();
  QWidget janela;
  auto* digitos = new QLineEdit(&janela);
  auto* seguinte = new QLineEdit(&janela);
  seguinte->move(0, 40);
  TExec::ApenasNumeros(digitos);
  int enter = 0;
  QObject::connect(digitos, &QLineEdit::returnPressed, [&] { ++enter; });
  janela.show();
  // A widget has the focus only in an active window, so the focus checks below mean nothing until
  // this wait succeeds.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
  digitos->setFocus();
  QTest::keyClicks(digitos, "123");
  // Return and the keypad's Enter are different keys in Qt; both must reach returnPressed, hence
  // the count of 2.
  QTest::keyClick(digitos, Qt::Key_Return);
  QTest::keyClick(digitos, Qt::Key_Enter);
  EXPECT_EQ(enter, 2);
  QTest::keyClick(digitos, Qt::Key_Tab);
  EXPECT_TRUE(seguinte->hasFocus()) << "Tab stayed in the digit-only edit";
  QTest::keyClick(seguinte, Qt::Key_Backtab);
  EXPECT_TRUE(digitos->hasFocus());
  EXPECT_EQ(digitos->text(), "123");
}

// At 100 by 30 the last pixel is (99, 29). The middle of the left edge stays visible, so only the
// corners are cut and not a whole border.
TEST(TExecControls, ArredondaComponentesCutsTheCorners) {
  testing_ui::App();
  QLineEdit edit;
  edit.resize(100, 30);
  TExec::ArredondaComponentes(&edit);
  const QRegion mask = edit.mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_FALSE(mask.contains(QPoint(99, 29)));
  EXPECT_TRUE(mask.contains(QPoint(50, 15)));
  EXPECT_TRUE(mask.contains(QPoint(0, 15)));
  EXPECT_EQ(edit.textMargins(), QMargins(5, 5, 5, 5));
}

// Edits and memos become read-only, while the combo box, which has no read-only state in Qt, is
// disabled. The control with tag 3 must stay as it was.
TEST(TExecControls, ControleLocksOnlyTheTaggedControls) {
  testing_ui::App();
  QWidget form;
  auto* tagged = new QLineEdit(&form);
  auto* memo = new QPlainTextEdit(&form);
  auto* combo = new QComboBox(&form);
  auto* other = new QLineEdit(&form);
  for (QWidget* w : {static_cast<QWidget*>(tagged), static_cast<QWidget*>(memo),
                     static_cast<QWidget*>(combo)})
    ui::SetTag(w, 7);
  ui::SetTag(other, 3);

  TExec::Controle(true, &form, 7, Qt::yellow);
  EXPECT_TRUE(tagged->isReadOnly());
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_FALSE(other->isReadOnly());
  EXPECT_EQ(tagged->palette().color(QPalette::Base), QColor(Qt::yellow));

  TExec::Controle(false, &form, 7, Qt::white);
  EXPECT_FALSE(tagged->isReadOnly());
  EXPECT_TRUE(combo->isEnabled());
}
