/*
 * Draws a fixed-size start-up window out of absolutely placed parts: the picture on top, a thin
 * gauge under it, and a footer with status text, download bar and logo. The owner moves the gauge
 * and the download bar through the public members, while SetStatus paints its text itself.
 * Configurar only stores the logo path and colour, and showEvent applies them, so it has to be
 * called before the window is shown.
 */
#include "core/screens/base/FormSplash.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

namespace core {

namespace {
constexpr int kLarguraSplash = 600;
constexpr int kAlturaFigura = 320;
constexpr int kAlturaGauge = 5;
constexpr int kAlturaRodape = 60;
}  // namespace

// The low byte is red: "255" gives pure red and "16711680" (0xFF0000) pure blue. Empty or
// non-numeric text, negatives and values above 16777215 give an invalid colour, which callers test
// with isValid.
QColor CorDeInteiro(const std::string& texto) {
  bool ok = false;
  const qlonglong valor = QString::fromStdString(texto).trimmed().toLongLong(&ok);
  if (!ok || valor < 0 || valor > 0xFFFFFF) return {};
  return QColor(static_cast<int>(valor & 0xFF), static_cast<int>((valor >> 8) & 0xFF),
                static_cast<int>((valor >> 16) & 0xFF));
}

TFormSplash::TFormSplash(QWidget* parent) : QDialog(parent) {
  setObjectName("FormSplash");
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  // The three bands add up to 320 + 5 + 60 = 385 pixels of height.
  setFixedSize(kLarguraSplash, kAlturaFigura + kAlturaGauge + kAlturaRodape);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, kLarguraSplash, kAlturaFigura);
  // The picture is stretched to fill the label, without keeping its proportions.
  Image1->setScaledContents(true);

  GCont = new QProgressBar(this);
  GCont->setObjectName("GCont");
  GCont->setGeometry(0, kAlturaFigura, kLarguraSplash, kAlturaGauge);
  GCont->setRange(0, 100);
  GCont->setValue(0);
  GCont->setTextVisible(false);

  const int yRodape = kAlturaFigura + kAlturaGauge;
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(12, yRodape + 8, 400, 22);
  QFont fonte = Label1->font();
  fonte.setBold(true);
  Label1->setFont(fonte);

  ProgressDownload = new QProgressBar(this);
  ProgressDownload->setObjectName("ProgressDownload");
  ProgressDownload->setGeometry(12, yRodape + 34, 400, 14);
  ProgressDownload->hide();

  ImageLogo = new QLabel(this);
  ImageLogo->setObjectName("ImageLogo");
  // The logo starts at x = 430, clear of the status text and download bar, which both end at 412.
  ImageLogo->setGeometry(kLarguraSplash - 170, yRodape + 4, 160, kAlturaRodape - 8);
  ImageLogo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TFormSplash::Configurar(const std::string& caminhoLogo, const std::string& corBase) {
  caminhoLogo_ = caminhoLogo;
  corBase_ = corBase;
}

void TFormSplash::CarregarFundo(const std::string& caminho) {
  QPixmap fundo;
  if (!caminho.empty()) fundo.load(QString::fromStdString(caminho));
  // After an empty path or a failed load the pixmap is null, which also removes an earlier
  // picture.
  Image1->setPixmap(fundo);
}

void TFormSplash::SetStatus(const QString& text) {
  Label1->setText(text);
  Label1->repaint();
  // Lets pending events run while start-up keeps the thread busy; slots of other objects may
  // therefore run before this returns.
  QApplication::processEvents();
}

void TFormSplash::showEvent(QShowEvent* event) {
  QPixmap logo;
  if (!caminhoLogo_.empty() && logo.load(QString::fromStdString(caminhoLogo_)))
    ImageLogo->setPixmap(logo.scaled(ImageLogo->size(), Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation));
  // An invalid colour leaves the gauge with its default palette.
  if (QColor cor = CorDeInteiro(corBase_); cor.isValid()) {
    QPalette pal = GCont->palette();
    pal.setColor(QPalette::Window, cor);
    pal.setColor(QPalette::Highlight, cor);
    GCont->setPalette(pal);
  }
  QDialog::showEvent(event);
}

}  // namespace core
