/*
 * Checks the message box behind TExec::ShowMess: the layout of its buttons, its icon and font, its
 * fade-in and the number it answers with. Tests that look inside an open box go through Show,
 * which registers a handler for the form, calls ShowMess, copies what the box looks like into Seen
 * and then lets the test press a button or close it. The answer is the zero-based index of the
 * pressed button, or 99 when no button was pressed. Other tests build the form directly, replace
 * it with a recorder, or run the modal loop itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "core/Exec.h"
#include "core/screens/base/FormMensagem.h"
#include "tests/ui/ScreenTest.h"

using core::TExec;
using core::TFormMensagem;

namespace {

// Holds copies, not pointers into the form, so the tests can check them after ShowMess has
// returned.
struct Seen {
  std::vector<QRect> buttons;
  std::vector<QString> captions;
  QString titulo, texto;
  bool firstFocused = false, bold = false;
  QStringList visibleIcons;
};

// Shows the box, lets `act` answer it, and records what the box looked like.
int Show(const std::vector<std::string>& botoes, core::TipoMensagem tipo, Seen& seen,
         std::function<int(TFormMensagem&)> act) {
  // The handler has to be registered before ShowMess is called, because that call returns only
  // when the box has been answered.
  testing_ui::ModalAnswerer answerer;
  answerer.On<TFormMensagem>([&](TFormMensagem& form) {
    for (QPushButton* b : form.Botoes) {
      seen.buttons.push_back(b->geometry());
      seen.captions.push_back(b->text());
    }
    seen.titulo = form.LabelTitulo->text();
    seen.texto = form.MemoMensagem->toPlainText();
    seen.bold = form.MemoMensagem->font().bold();
    // isHidden() reads each label's own flag. isVisible() would be false for all four here, since
    // the form is not shown yet.
    for (QLabel* img : {form.imgAviso, form.imgPergunta, form.imgConfirma, form.imgErro})
      if (!img->isHidden()) seen.visibleIcons << img->objectName();
    form.show();
    // focusWidget() gives the child that last took the focus within this window, so the check does
    // not depend on the desktop activating it.
    seen.firstFocused = !form.Botoes.empty() && form.focusWidget() == form.Botoes.front();
    return act(form);
  });
  return TExec::ShowMess("Deseja continuar?", "Pergunta", botoes, tipo);
}

}  // namespace

TEST(FormMensagem, TwoButtonsGeometryAndIndex) {
  testing_ui::App();
  Seen seen;
  const int result = Show({"SIM", "NÃO"}, core::MessPergunta, seen, [](TFormMensagem& f) {
    f.Botoes.at(1)->click();
    return f.result();
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(seen.buttons.size(), 2u);
  // The numbers fit 8 pixels of width and 9 of row space per character, counted as at least 15
  // characters: 8 * 15 = 120 wide, and (600 - 2 * 135) / 2 = 165 for the left edge. The second
  // button starts at 165 + 120 + 5 = 290.
  EXPECT_EQ(seen.buttons[0], QRect(165, 15, 120, 40));
  EXPECT_EQ(seen.buttons[1], QRect(290, 15, 120, 40));
  EXPECT_EQ(seen.captions, (std::vector<QString>{"SIM", "NÃO"}));
  EXPECT_EQ(seen.titulo, "Pergunta");
  EXPECT_EQ(seen.texto, "Deseja continuar?");
  EXPECT_TRUE(seen.firstFocused);
  EXPECT_EQ(seen.visibleIcons, QStringList{"imgPergunta"});
  EXPECT_FALSE(seen.bold);
}

TEST(FormMensagem, LongestCaptionSetsTheWidth) {
  testing_ui::App();
  Seen seen;
  const std::string caption20 = "Confirmar e imprimir";  // 20 characters
  Show({"OK", caption20}, core::MessAviso, seen, [](TFormMensagem& f) {
    f.Botoes.at(0)->click();
    return f.result();
  });
  ASSERT_EQ(seen.buttons.size(), 2u);
  // The longest caption sizes both buttons, so "OK" is 8 * 20 = 160 wide as well.
  EXPECT_EQ(seen.buttons[0].width(), 160);
  EXPECT_EQ(seen.buttons[1].width(), 160);
  // (600 - 360) / 2 = 120, which puts the second button at 120 + 160 + 5 = 285.
  EXPECT_EQ(seen.buttons[0].x(), (600 - 9 * 20 * 2) / 2);
  EXPECT_EQ(seen.buttons[1].x(), seen.buttons[0].x() + 160 + 5);
}

TEST(FormMensagem, OneButtonIsCentredByTheRule) {
  testing_ui::App();
  Seen seen;
  const int result = Show({"OK"}, core::MessConfirma, seen, [](TFormMensagem& f) {
    f.Botoes.at(0)->click();
    return f.result();
  });
  EXPECT_EQ(result, 0);
  // Integer division: 465 / 2 gives 232, not 232.5.
  EXPECT_EQ(seen.buttons.at(0), QRect((600 - 135) / 2, 15, 120, 40));
  EXPECT_EQ(seen.visibleIcons, QStringList{"imgConfirma"});
}

TEST(FormMensagem, ClosedWithoutAButtonGives99) {
  testing_ui::App();
  Seen seen;
  const int result = Show({"SIM", "NÃO"}, core::MessAviso, seen, [](TFormMensagem& f) {
    f.close();
    return f.result();
  });
  EXPECT_EQ(result, 99);
}

TEST(FormMensagem, ErrorShowsItsIconAndBoldText) {
  testing_ui::App();
  Seen seen;
  Show({"OK"}, core::MessError, seen, [](TFormMensagem& f) {
    f.Botoes.at(0)->click();
    return f.result();
  });
  EXPECT_EQ(seen.visibleIcons, QStringList{"imgErro"});
  EXPECT_TRUE(seen.bold);
}

TEST(FormMensagem, WindowLayout) {
  testing_ui::App();
  TFormMensagem form;
  EXPECT_EQ(form.size(), QSize(600, 300));
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form.LabelTopo->text(), "Mensagem");
  EXPECT_EQ(form.PanelIcone->width(), 130);
  EXPECT_EQ(form.PanelBotoes->geometry(), QRect(0, 230, 600, 70));
  EXPECT_EQ(form.MemoMensagem->font().pixelSize(), 16);
  EXPECT_TRUE(form.LabelTitulo->font().bold());
  EXPECT_EQ(form.btnPadrao->height(), 40);
  EXPECT_TRUE(form.btnPadrao->isHidden());
  for (QLabel* img : {form.imgAviso, form.imgPergunta, form.imgConfirma, form.imgErro})
    EXPECT_TRUE(img->isHidden());
}

TEST(FormMensagem, FadeInReachesFullOpacityInOneStep) {
  testing_ui::App();
  TFormMensagem form;
  // Qt keeps the opacity in steps of 1/255, so comparing rounded steps avoids an inexact
  // floating-point comparison.
  EXPECT_EQ(qRound(form.windowOpacity() * 255), 240);
  EXPECT_EQ(form.FadeIn->interval(), 15);
  EXPECT_TRUE(form.FadeIn->isActive());
  EXPECT_FALSE(form.FadeOut->isActive());
  // Calling the handler directly makes the step from 240 to 255 without waiting for the 15 ms
  // timer; reaching 255 must also stop the timer.
  form.FadeInTimer();
  EXPECT_EQ(qRound(form.windowOpacity() * 255), 255);
  EXPECT_FALSE(form.FadeIn->isActive());
}

TEST(FormMensagem, TestHandlerAnswersWithoutAWindow) {
  testing_ui::MessageRecorder recorder;
  // The scripted 1 comes back as the answer, as if "NÃO" had been pressed, while the recorder
  // keeps the title and kind of the call.
  recorder.Script({1});
  EXPECT_EQ(TExec::ShowMess("Texto", "Aviso", {"SIM", "NÃO"}, core::MessAviso), 1);
  ASSERT_EQ(recorder.Messages().size(), 1u);
  EXPECT_EQ(recorder.Messages()[0].title, "Aviso");
  EXPECT_EQ(recorder.Messages()[0].kind, core::MessAviso);
}

TEST(FormMensagem, EndedWithoutAButtonByOtherMeansGives99) {
  testing_ui::App();
  // The real modal loop, ended without a button: the answer must not read
  // as the first button ("SIM").
  QTimer::singleShot(0, [] {
    // The zero timer fires once an event loop runs, here the box's own, so it must be queued
    // before ShowMess blocks. Hiding a QDialog ends its loop without setting a button's index.
    if (QWidget* box = QApplication::activeModalWidget()) box->hide();
  });
  EXPECT_EQ(TExec::ShowMess("Deseja excluir?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta), 99);
}
