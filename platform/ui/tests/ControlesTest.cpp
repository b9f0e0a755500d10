// The key rule of the digit-only edits and the shaping and locking of a
// screen's controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include "platform/ui/Controles.h"
#include "platform/ui/Tag.h"
#include "tests/ui/ScreenTest.h"

// Calls the rule directly, without an edit: an accepted key is left as it came and a refused one
// becomes the null character.
TEST(Controles, ApenasNumerosRule) {
  // 0x08 is backspace, which must pass or a typed digit could not be erased.
  for (QChar key : {QChar('0'), QChar('5'), QChar('9'), QChar(0x08)}) {
    QChar k = key;
    ui::ApenasNumeros(nullptr, k);
    EXPECT_EQ(k, key);
  }
  // 0x00E7 is "ç", a letter outside ASCII.
  for (QChar key : {QChar('a'), QChar(' '), QChar('-'), QChar(0x00E7)}) {
    QChar k = key;
    ui::ApenasNumeros(nullptr, k);
    EXPECT_TRUE(k.isNull()) << static_cast<int>(key.unicode());
  }
}

// The same rule attached to an edit: the letter, the hyphen and the space are dropped and the five
// digits stay in order.
TEST(Controles, ApenasNumerosOnAnEditKeepsOnlyDigits) {
  testing_ui::App();
  QLineEdit edit;
  ui::ApenasNumeros(&edit);
  QTest::keyClicks(&edit, "12a3-4 5");
  EXPECT_EQ(edit.text(), "12345");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "1234");
}

// The company's "CPF / CNPJ" asks its look-up question when the field is left:
// Tab and Enter must leave a digit-only edit as they leave any other.
TEST(Controles, ApenasNumerosLetsTabAndEnterThrough) {
  testing_ui::App();
  QWidget janela;
  auto* digitos = new QLineEdit(&janela);
  auto* seguinte = new QLineEdit(&janela);
  seguinte->move(0, 40);
  ui::ApenasNumeros(digitos);
  int enter = 0;
  QObject::connect(digitos, &QLineEdit::returnPressed, [&] { ++enter; });
  janela.show();
  // A widget has the focus only in an active window, so the checks below depend on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
  digitos->setFocus();
  QTest::keyClicks(digitos, "123");
  QTest::keyClick(digitos, Qt::Key_Return);
  QTest::keyClick(digitos, Qt::Key_Enter);
  // Qt has separate codes for the main Return key and the keypad's Enter, and each must emit
  // returnPressed.
  EXPECT_EQ(enter, 2);
  QTest::keyClick(digitos, Qt::Key_Tab);
  EXPECT_TRUE(seguinte->hasFocus()) << "Tab stayed in the digit-only edit";
  QTest::keyClick(seguinte, Qt::Key_Backtab);
  EXPECT_TRUE(digitos->hasFocus());
  // None of the keys that navigate or confirm may add or erase a character.
  EXPECT_EQ(digitos->text(), "123");
}

// In a 100 by 30 edit the last pixel is (99, 29). The opposite corners must be masked out, while
// the centre and the middle of the left edge stay visible.
TEST(Controles, ArredondaComponentesCutsTheCorners) {
  testing_ui::App();
  QLineEdit edit;
  edit.resize(100, 30);
  ui::ArredondaComponentes(&edit);
  const QRegion mask = edit.mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_FALSE(mask.contains(QPoint(99, 29)));
  EXPECT_TRUE(mask.contains(QPoint(50, 15)));
  EXPECT_TRUE(mask.contains(QPoint(0, 15)));
  EXPECT_EQ(edit.textMargins(), QMargins(5, 5, 5, 5));
}

// Three kinds of control carry tag 7 and one edit carries 3, so locking 7 must leave that last one
// editable.
TEST(Controles, ControleLocksOnlyTheTaggedControls) {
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

  ui::Controle(true, &form, 7, Qt::yellow);
  EXPECT_TRUE(tagged->isReadOnly());
  EXPECT_TRUE(memo->isReadOnly());
  // A combo box has no read-only state, so its lock is being disabled.
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_FALSE(other->isReadOnly());
  EXPECT_EQ(tagged->palette().color(QPalette::Base), QColor(Qt::yellow));

  // Unlocking needs the same tag; the last argument is again the background colour.
  ui::Controle(false, &form, 7, Qt::white);
  EXPECT_FALSE(tagged->isReadOnly());
  EXPECT_TRUE(combo->isEnabled());
}
