// An exception that escapes an event handler stops at the application
// object: it is shown through the message seam, the event loop goes on, and
// the open window keeps what was typed into it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "platform/ui/Application.h"
#include "tests/ui/ScreenTest.h"

namespace {

class ApplicationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(qobject_cast<ui::TApplication*>(&testing_ui::App()), nullptr)
        << "the screen tests run on the program's application object";
    janela_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(janela_.get());
    texto_ = new QLineEdit(janela_.get());
    botao_ = new QPushButton(QStringLiteral("Gravar"), janela_.get());
    layout->addWidget(texto_);
    layout->addWidget(botao_);
    janela_->show();
    janela_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela_.get()));
  }

  std::unique_ptr<QWidget> janela_;
  QLineEdit* texto_ = nullptr;
  QPushButton* botao_ = nullptr;
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(ApplicationTest, AnExceptionOfAClickIsShownAndTheWindowKeepsWhatWasTyped) {
  int cliques = 0;
  QObject::connect(botao_, &QPushButton::clicked, [&cliques] {
    if (++cliques == 1) throw std::runtime_error("tabela UNIDADES não existe");
  });
  QTest::keyClicks(texto_, "REFRIGERANTE");
  QTest::mouseClick(botao_, Qt::LeftButton);
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  EXPECT_EQ(mensagens_.Messages()[0].text, ui::TApplication::TextoDoErro("tabela UNIDADES não existe"));
  EXPECT_EQ(mensagens_.Messages()[0].title, "Erro");
  EXPECT_EQ(texto_->text(), "REFRIGERANTE");
  EXPECT_TRUE(janela_->isVisible());

  // The program goes on: the next click and the next keys are handled.
  QTest::mouseClick(botao_, Qt::LeftButton);
  EXPECT_EQ(cliques, 2);
  QTest::keyClicks(texto_, " LATA");
  EXPECT_EQ(texto_->text(), "REFRIGERANTE LATA");
  EXPECT_EQ(mensagens_.Messages().size(), 1u);
}

TEST_F(ApplicationTest, AnExceptionOfAFocusChangeOrATimerDoesNotLeaveTheLoop) {
  QObject::connect(texto_, &QLineEdit::editingFinished, [] { throw std::runtime_error("foco"); });
  texto_->setFocus();
  QTest::keyClicks(texto_, "UN");
  botao_->setFocus();  // leaving the editor runs its handler
  QTimer::singleShot(0, [] { throw std::logic_error("relógio"); });
  QCoreApplication::processEvents();
  const std::vector<std::string> esperadas = {ui::TApplication::TextoDoErro("foco"),
                                              ui::TApplication::TextoDoErro("relógio")};
  EXPECT_EQ(mensagens_.Texts(), esperadas);
  EXPECT_EQ(texto_->text(), "UN");
}

}  // namespace
