/*
 * Builds the splash window with no start-up behind it and checks its look: the frame and the
 * gauge, the status text, the theme colour and pictures that Configurar and CarregarFundo apply,
 * and the conversion of colour integers by CorDeInteiro.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "core/screens/base/FormSplash.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

TEST(FormSplash, Layout) {
  testing_ui::App();
  core::TFormSplash splash;
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(splash.GCont->height(), 5);
  EXPECT_EQ(splash.GCont->minimum(), 0);
  EXPECT_EQ(splash.GCont->maximum(), 100);
  EXPECT_FALSE(splash.GCont->isTextVisible());
  EXPECT_TRUE(splash.ProgressDownload->isHidden());
  EXPECT_TRUE(splash.Image1->hasScaledContents());
  EXPECT_GT(splash.ImageLogo->x(), splash.width() / 2);
  splash.SetStatus("Iniciando...");
  EXPECT_EQ(splash.Label1->text(), "Iniciando...");
}

TEST(FormSplash, ThemeColourAndPictures) {
  testing_ui::App();
  testing_support::TempDir dir;
  QPixmap logo(40, 20);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(QString::fromStdString(dir.File("logo.png"))));

  core::TFormSplash splash;
  splash.Configurar(dir.File("logo.png"), "16711680");  // 0xFF0000: blue in BGR order
  // A picture file that does not exist leaves Image1 without a pixmap, and the window can still be
  // shown.
  splash.CarregarFundo(dir.File("nao-existe.jpg"));
  splash.show();
  EXPECT_EQ(splash.GCont->palette().color(QPalette::Highlight), QColor(0, 0, 255));
  EXPECT_FALSE(splash.ImageLogo->pixmap().isNull());
  EXPECT_TRUE(splash.Image1->pixmap().isNull());
}

TEST(FormSplash, ColourIntegers) {
  // The lowest byte is red: 255 is 0x0000FF, and 65280 is 0x00FF00, so pure green. Text that is no
  // number gives an invalid colour.
  EXPECT_EQ(core::CorDeInteiro("255"), QColor(255, 0, 0));
  EXPECT_EQ(core::CorDeInteiro(" 65280 "), QColor(0, 255, 0));
  EXPECT_FALSE(core::CorDeInteiro("").isValid());
  EXPECT_FALSE(core::CorDeInteiro("azul").isValid());
  EXPECT_FALSE(core::CorDeInteiro("-16777201").isValid());  // a system colour, not an RGB value
}
