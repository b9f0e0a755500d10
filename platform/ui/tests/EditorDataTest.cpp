// Both date editors take a date typed from its first digit, however they were
// entered: by the keyboard, or by a click at the start or at the end of the
// text; with or without the slashes; over an earlier date or an empty one.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"
#include "tests/ui/ScreenTest.h"

namespace {

enum class TEntrada { Tab, CliqueNoInicio, CliqueNoFim };

const char* Nome(TEntrada entrada) {
  switch (entrada) {
    case TEntrada::Tab:
      return "tab";
    case TEntrada::CliqueNoInicio:
      return "click at the start";
    default:
      return "click at the end";
  }
}

class EditorDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    testing_ui::App();
    janela_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(janela_.get());
    antes_ = new QLineEdit(janela_.get());
    calendario_ = new ui::TDateEdit(QDate(2026, 12, 16), janela_.get());
    calendario_->setCalendarPopup(true);
    mascara_ = new ui::TMaskedDateEdit(janela_.get());
    depois_ = new QLineEdit(janela_.get());
    for (QWidget* w : {static_cast<QWidget*>(antes_), static_cast<QWidget*>(calendario_),
                       static_cast<QWidget*>(mascara_), static_cast<QWidget*>(depois_)})
      layout->addWidget(w);
    janela_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
  }

  // Enters the editor (its text field `campo`) as the case says, types and leaves it.
  void Digitar(QWidget* editor, QLineEdit* campo, TEntrada entrada, const char* texto) {
    antes_->setFocus();
    switch (entrada) {
      case TEntrada::Tab:
        editor->setFocus(Qt::TabFocusReason);
        break;
      case TEntrada::CliqueNoInicio:
        QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(3, campo->height() / 2));
        break;
      case TEntrada::CliqueNoFim:
        QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(campo->width() - 3, campo->height() / 2));
        break;
    }
    QTest::keyClicks(editor, texto);
    depois_->setFocus();
  }

  std::unique_ptr<QWidget> janela_;
  QLineEdit *antes_ = nullptr, *depois_ = nullptr;
  ui::TDateEdit* calendario_ = nullptr;
  ui::TMaskedDateEdit* mascara_ = nullptr;
};

TEST_F(EditorDataTest, TheCalendarEditorTakesADateTypedWhereverItWasEntered) {
  for (TEntrada entrada : {TEntrada::Tab, TEntrada::CliqueNoInicio, TEntrada::CliqueNoFim})
    for (const char* texto : {"01/11/2026", "01112026", "1/11/2026", "1.11.2026", "01-11-2026"}) {
      SCOPED_TRACE(std::string(Nome(entrada)) + " " + texto);
      calendario_->setDate(QDate(2026, 12, 16));
      Digitar(calendario_, calendario_->findChild<QLineEdit*>(), entrada, texto);
      EXPECT_EQ(calendario_->date(), QDate(2026, 11, 1));
    }
  EXPECT_EQ(calendario_->displayFormat(), "dd/MM/yyyy");
}

// Typed part by part, "31" over a date in April would be cut to the 30th
// before the month is reached.
TEST_F(EditorDataTest, TheCalendarEditorKeepsADayTheShownMonthLacks) {
  for (const char* texto : {"31/03/2024", "31032024"}) {
    SCOPED_TRACE(texto);
    calendario_->setDate(QDate(2024, 4, 10));
    Digitar(calendario_, calendario_->findChild<QLineEdit*>(), TEntrada::Tab, texto);
    EXPECT_EQ(calendario_->date(), QDate(2024, 3, 31));
  }
}

TEST_F(EditorDataTest, TheMaskedEditorTakesADateTypedWhereverItWasEntered) {
  for (TEntrada entrada : {TEntrada::Tab, TEntrada::CliqueNoInicio, TEntrada::CliqueNoFim})
    for (const char* anterior : {"", "16/12/2026"})
      for (const char* texto : {"01/11/2026", "01112026"}) {
        SCOPED_TRACE(std::string(Nome(entrada)) + " over '" + anterior + "' " + texto);
        mascara_->setText(anterior);
        Digitar(mascara_, mascara_, entrada, texto);
        EXPECT_EQ(mascara_->text(), "01/11/2026");
      }
}

// A date that does not exist is refused with a message, in either editor and
// however the editor is left, and the focus stays on it.
TEST_F(EditorDataTest, AnImpossibleDateIsRefusedAndKeptAsTyped) {
  testing_ui::MessageRecorder mensagens;
  struct Caso {
    QWidget* editor;
    QLineEdit* campo;
    const char* texto;
  };
  for (const Caso& c : {Caso{calendario_, calendario_->findChild<QLineEdit*>(), "31022027"},
                        Caso{calendario_, calendario_->findChild<QLineEdit*>(), "31/02/2027"},
                        Caso{mascara_, mascara_, "31022027"}}) {
    for (bool porEnter : {false, true}) {
      if (porEnter && c.editor == mascara_) continue;  // Enter leaves a line only on a form, by moving on
      SCOPED_TRACE(std::string(c.editor->metaObject()->className()) + " " + c.texto + (porEnter ? " Enter" : " Tab"));
      calendario_->setDate(QDate(2026, 12, 16));
      mascara_->clear();
      const std::size_t antes = mensagens.Texts().size();
      antes_->setFocus();
      c.editor->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(c.editor, c.texto);
      QTest::keyClick(c.editor, porEnter ? Qt::Key_Return : Qt::Key_Tab);
      if (!porEnter) {
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.editor) << "the focus comes back to the date";
      }
      ASSERT_GT(mensagens.Texts().size(), antes);
      EXPECT_EQ(mensagens.Texts().back(), "Data inválida: 31/02/2027");
      // The masked editor keeps the text; the calendar editor, which cannot
      // hold it, keeps its date rather than the 28th its parts made of it.
      EXPECT_EQ(c.campo->text(), c.editor == mascara_ ? QStringLiteral("31/02/2027") : QStringLiteral("16/12/2026"));
      calendario_->setDate(QDate(2026, 12, 16));
      mascara_->clear();
      depois_->setFocus();
      QApplication::processEvents();
    }
  }
  // A date that exists leaves freely.
  const std::size_t antes = mensagens.Texts().size();
  mascara_->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(mascara_, "28022027");
  depois_->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(mensagens.Texts().size(), antes);
  EXPECT_EQ(QApplication::focusWidget(), depois_);
}

TEST_F(EditorDataTest, ASecondClickPlacesTheCursorWhereItFalls) {
  mascara_->setText("16/12/2026");
  antes_->setFocus();
  QTest::mouseClick(mascara_, Qt::LeftButton, {}, QPoint(3, mascara_->height() / 2));
  EXPECT_EQ(mascara_->selectedText(), "16/12/2026") << "the first click enters the editor to replace the date";
  QTest::mouseClick(mascara_, Qt::LeftButton, {}, QPoint(mascara_->width() - 3, mascara_->height() / 2));
  EXPECT_FALSE(mascara_->hasSelectedText());
  EXPECT_EQ(mascara_->cursorPosition(), 10);
  QTest::keyClick(mascara_, Qt::Key_Backspace);
  QTest::keyClicks(mascara_, "5");
  EXPECT_EQ(mascara_->text(), "16/12/2025");
}

// An editor's date reaches the data layer as the same day; one that holds no
// valid date is refused, never read as the empty date (30/12/1899) that
// would silently widen a period or date a record in 1899.
TEST(DataDe, AnEditorWithoutAValidDateIsRefused) {
  EXPECT_EQ(ui::DataDe(QDate(2024, 2, 29)), rtl::TDateTime::EncodeDate(2024, 2, 29));
  EXPECT_EQ(ui::QDataDe(ui::DataDe(QDate(2026, 12, 31))), QDate(2026, 12, 31));
  for (const QDate& invalida : {QDate(), QDate(2025, 2, 29), QDate(2025, 13, 1)})
    EXPECT_THROW(ui::DataDe(invalida), std::invalid_argument) << invalida.toString().toStdString();
}

// The masked editor's text read as a date and a date shown in it: an empty
// or impossible text is no date, and a zero date empties the editor.
TEST(DataDaMascaraTest, LeEMostraADataDoTexto) {
  testing_ui::App();
  ui::TMaskedDateEdit editor;
  struct Caso {
    const char* texto;
    bool data;
  };
  for (const Caso& caso : {Caso{"16/12/2026", true}, Caso{" 01/02/2024 ", true}, Caso{"", false},
                           Caso{"  /  /    ", false}, Caso{"31/02/2026", false}}) {
    editor.setText(QString::fromUtf8(caso.texto));
    rtl::TDateTime lida;
    EXPECT_EQ(ui::LerData(editor, lida), caso.data) << caso.texto;
  }
  editor.setText(QStringLiteral("16/12/2026"));
  rtl::TDateTime lida;
  ASSERT_TRUE(ui::LerData(editor, lida));
  EXPECT_EQ(lida, rtl::TDateTime::EncodeDate(2026, 12, 16));

  ui::MostrarData(editor, rtl::TDateTime::EncodeDate(2024, 3, 5));
  ASSERT_TRUE(ui::LerData(editor, lida));
  EXPECT_EQ(lida, rtl::TDateTime::EncodeDate(2024, 3, 5));
  ui::MostrarData(editor, rtl::TDateTime());
  EXPECT_FALSE(ui::LerData(editor, lida));
}

// A date typed into a plain text box: with its slashes or as its eight
// digits, as the date editors take it; nothing else is made a date.
TEST(DataDigitadaTest, TakesTheSlashesOrTheEightDigits) {
  struct Caso {
    const char* texto;
    rtl::TDateTime data;  // zero: refused
  };
  const rtl::TDateTime recusada;
  for (const Caso& caso :
       {Caso{"01/12/2026", rtl::TDateTime::EncodeDate(2026, 12, 1)},
        Caso{" 01122026 ", rtl::TDateTime::EncodeDate(2026, 12, 1)},
        Caso{"29022024", rtl::TDateTime::EncodeDate(2024, 2, 29)}, Caso{"31022027", recusada},
        Caso{"0112202", recusada}, Caso{"011220260", recusada}, Caso{"20261201", recusada}, Caso{"", recusada},
        Caso{"01-12-2026x", recusada}}) {
    rtl::TDateTime lida;
    const bool aceita = ui::LerDataDigitada(caso.texto, lida);
    EXPECT_EQ(aceita, !caso.data.IsZero()) << caso.texto;
    if (aceita) {
      EXPECT_EQ(lida, caso.data) << caso.texto;
    }
  }
}

}  // namespace
