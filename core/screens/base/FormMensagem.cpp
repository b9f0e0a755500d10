/*
 * Builds a frameless message box of fixed size, laid out by hand from constants: a black title
 * strip, a picture column, the text and a row of buttons. The constructor leaves the pictures and
 * the template button btnPadrao hidden; MostrarIcone then reveals a picture, and CriarBotoes makes
 * one button per caption in the style of the template. The dialog result carries the answer: a
 * button ends the box with its index, counted from 0, and closing it without one gives 99. A timer
 * started in the constructor raises the opacity until it is full.
 */
#include "core/screens/base/FormMensagem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/ui/Tag.h"

namespace core {

namespace {

constexpr int kAlturaTopo = 30;
constexpr int kLarguraIcone = 130;
constexpr int kLadoFigura = 80;

enum class Figura { Aviso, Pergunta, Confirma, Erro };

// Our own simple pictures, so the box needs no image files.
QPixmap DesenharFigura(Figura figura) {
  QPixmap pix(kLadoFigura, kLadoFigura);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  // The margin of 4 keeps the smoothed edges inside the 80 pixel pixmap: the area runs from 4 to
  // 76, with its centre at 40.
  const QRectF area(4, 4, kLadoFigura - 8, kLadoFigura - 8);
  QFont font = QApplication::font();
  font.setPixelSize(44);
  font.setBold(true);
  p.setFont(font);
  switch (figura) {
    case Figura::Aviso: {
      QPainterPath triangle;
      triangle.moveTo(area.center().x(), area.top());
      triangle.lineTo(area.right(), area.bottom());
      triangle.lineTo(area.left(), area.bottom());
      triangle.closeSubpath();
      p.fillPath(triangle, QColor(0xF2, 0xB1, 0x0C));
      p.setPen(Qt::black);
      // Moving the top edge down by 12 lowers the centred mark by 6, towards the wide part of the
      // triangle.
      p.drawText(area.adjusted(0, 12, 0, 0), Qt::AlignCenter, QStringLiteral("!"));
      break;
    }
    case Figura::Pergunta:
      p.setBrush(QColor(0x1E, 0x6F, 0xC8));
      p.setPen(Qt::NoPen);
      p.drawEllipse(area);
      p.setPen(Qt::white);
      p.drawText(area, Qt::AlignCenter, QStringLiteral("?"));
      break;
    case Figura::Confirma: {
      p.setBrush(QColor(0x2E, 0x9E, 0x44));
      p.setPen(Qt::NoPen);
      p.drawEllipse(area);
      QPen pen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(pen);
      QPainterPath check;
      check.moveTo(area.left() + 18, area.center().y() + 2);
      check.lineTo(area.center().x() - 4, area.bottom() - 20);
      check.lineTo(area.right() - 16, area.top() + 20);
      p.setBrush(Qt::NoBrush);
      p.drawPath(check);
      break;
    }
    case Figura::Erro: {
      p.setBrush(QColor(0xC8, 0x24, 0x24));
      p.setPen(Qt::NoPen);
      p.drawEllipse(area);
      QPen pen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap);
      p.setPen(pen);
      // Pulled in by 22 on each side, the arms run between 26 and 54, so the round ends of the 8
      // pixel pen stay inside the disc.
      const QRectF cross = area.adjusted(22, 22, -22, -22);
      p.drawLine(cross.topLeft(), cross.bottomRight());
      p.drawLine(cross.topRight(), cross.bottomLeft());
      break;
    }
  }
  return pix;
}

QLabel* NovaFigura(QWidget* parent, const char* name, Figura figura) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(DesenharFigura(figura));
  label->setAlignment(Qt::AlignCenter);
  // Reads the parent's height now, so the panel must have its geometry before this call. The four
  // labels cover the same place, which is why they start hidden.
  label->setGeometry(0, 0, kLarguraIcone, parent->height());
  label->hide();
  return label;
}

void PintarFundo(QWidget* w, const QColor& color) {
  // Without this a child widget does not paint its Window colour and the parent shows through.
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, color);
  w->setPalette(pal);
}

}  // namespace

TFormMensagem::TFormMensagem(QWidget* parent) : QDialog(parent) {
  setObjectName("FormMensagem");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(kLargura, kAltura);
  setWindowOpacity(kOpacidadeInicial / 255.0);
  PintarFundo(this, Qt::white);

  PanelTopo = new QWidget(this);
  PanelTopo->setObjectName("PanelTopo");
  PanelTopo->setGeometry(0, 0, kLargura, kAlturaTopo);
  PintarFundo(PanelTopo, Qt::black);
  LabelTopo = new QLabel(QStringLiteral("Mensagem"), PanelTopo);
  LabelTopo->setObjectName("LabelTopo");
  LabelTopo->setGeometry(10, 0, kLargura - 20, kAlturaTopo);
  QPalette topo = LabelTopo->palette();
  topo.setColor(QPalette::WindowText, Qt::white);
  LabelTopo->setPalette(topo);
  QFont fonteTopo = LabelTopo->font();
  fonteTopo.setBold(true);
  LabelTopo->setFont(fonteTopo);

  // 300 - 30 - 70 leaves 200 pixels between the title strip and the buttons.
  const int alturaMeio = kAltura - kAlturaTopo - kAlturaBotoes;
  PanelIcone = new QWidget(this);
  PanelIcone->setObjectName("PanelIcone");
  PanelIcone->setGeometry(0, kAlturaTopo, kLarguraIcone, alturaMeio);
  PintarFundo(PanelIcone, Qt::white);
  imgAviso = NovaFigura(PanelIcone, "imgAviso", Figura::Aviso);
  imgPergunta = NovaFigura(PanelIcone, "imgPergunta", Figura::Pergunta);
  imgConfirma = NovaFigura(PanelIcone, "imgConfirma", Figura::Confirma);
  imgErro = NovaFigura(PanelIcone, "imgErro", Figura::Erro);

  const int xTexto = kLarguraIcone + 10;
  const int larguraTexto = kLargura - xTexto - 10;
  LabelTitulo = new QLabel(this);
  LabelTitulo->setObjectName("LabelTitulo");
  LabelTitulo->setGeometry(xTexto, kAlturaTopo + 10, larguraTexto, 26);
  QFont fonteTitulo = LabelTitulo->font();
  fonteTitulo.setBold(true);
  fonteTitulo.setPixelSize(18);
  LabelTitulo->setFont(fonteTitulo);

  MemoMensagem = new QPlainTextEdit(this);
  MemoMensagem->setObjectName("MemoMensagem");
  MemoMensagem->setGeometry(xTexto, kAlturaTopo + 40, larguraTexto, alturaMeio - 45);
  MemoMensagem->setFrameShape(QFrame::NoFrame);
  MemoMensagem->setReadOnly(true);
  // Leaves the keyboard focus to the buttons, so Enter and Tab act on them and not on the text.
  MemoMensagem->setFocusPolicy(Qt::NoFocus);
  QFont fonteMemo = MemoMensagem->font();
  fonteMemo.setPixelSize(16);
  MemoMensagem->setFont(fonteMemo);

  PanelBotoes = new QWidget(this);
  PanelBotoes->setObjectName("PanelBotoes");
  PanelBotoes->setGeometry(0, kAltura - kAlturaBotoes, kLargura, kAlturaBotoes);
  PintarFundo(PanelBotoes, QColor(0xE6, 0xE6, 0xE6));

  btnPadrao = new QPushButton(PanelBotoes);
  btnPadrao->setObjectName("btnPadrao");
  // CriarBotoes takes over y and height but not the width of 120. 15 + 40 + 15 fills the 70 pixels
  // of the panel.
  btnPadrao->setGeometry(0, 15, 120, 40);
  btnPadrao->setCursor(Qt::PointingHandCursor);
  QFont fonteBotao = btnPadrao->font();
  fonteBotao.setBold(true);
  fonteBotao.setPixelSize(14);
  btnPadrao->setFont(fonteBotao);
  btnPadrao->hide();

  FadeIn = new QTimer(this);
  FadeIn->setObjectName("FadeIn");
  FadeIn->setInterval(15);
  connect(FadeIn, &QTimer::timeout, this, &TFormMensagem::FadeInTimer);
  FadeIn->start();
  // Kept stopped: the box closes at once.
  FadeOut = new QTimer(this);
  FadeOut->setObjectName("FadeOut");
  FadeOut->setInterval(15);

  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Shows a picture but hides none, so call it once per box: a second kind would add its picture at
// the same place, and the bold text of an error would stay.
void TFormMensagem::MostrarIcone(TipoMensagem tipo) {
  switch (tipo) {
    case MessAviso:
    case MessAtencao: imgAviso->show(); break;
    case MessPergunta: imgPergunta->show(); break;
    case MessConfirma: imgConfirma->show(); break;
    case MessError: {
      imgErro->show();
      QFont fonte = MemoMensagem->font();
      fonte.setBold(true);
      MemoMensagem->setFont(fonte);
      break;
    }
  }
}

void TFormMensagem::CriarBotoes(const std::vector<std::string>& captions) {
  // Short captions share a minimum of 15 characters, so 8 * 15 = 120 pixels. The length is taken
  // from the QString, where an accented letter such as ã is one unit and not two bytes.
  qsizetype longest = 15;
  for (const std::string& caption : captions)
    longest = std::max(longest, QString::fromStdString(caption).size());
  const int largura = 8 * static_cast<int>(longest);
  const int n = static_cast<int>(captions.size());
  // Two short captions give x = (600 - 9 * 15 * 2) / 2 = 165, so the buttons start at 165 and 290,
  // each 120 wide with a gap of 5.
  int x = (kLargura - 9 * static_cast<int>(longest) * n) / 2;
  for (int i = 0; i < n; ++i) {
    auto* botao = new QPushButton(QString::fromStdString(captions[static_cast<std::size_t>(i)]),
                                  PanelBotoes);
    botao->setObjectName(QStringLiteral("btnMensagem%1").arg(i));
    botao->setFont(btnPadrao->font());
    botao->setCursor(btnPadrao->cursor());
    botao->setStyleSheet(btnPadrao->styleSheet());
    botao->setGeometry(x, btnPadrao->y(), largura, btnPadrao->height());
    botao->setFocusPolicy(Qt::StrongFocus);
    botao->setAutoDefault(true);
    ui::SetTag(botao, i);
    // The index becomes the dialog result, so the order of the captions decides what each answer
    // means to the caller.
    connect(botao, &QPushButton::clicked, this, [this, i] { done(i); });
    Botoes.push_back(botao);
    x += largura + 5;
  }
  if (!Botoes.empty()) {
    Botoes.front()->setDefault(true);
    Botoes.front()->setFocus();
  }
}

void TFormMensagem::FadeInTimer() {
  const int atual = qRound(windowOpacity() * 255);
  // From 240 one step of 15 gives 255, which stops the timer; min() keeps a larger step from
  // passing full opacity.
  const int nova = std::min(255, atual + kPassoFade);
  setWindowOpacity(nova / 255.0);
  if (nova >= 255) FadeIn->stop();
}

// QDialog also comes here when the window system closes a visible box, so that way out gives 99
// too.
void TFormMensagem::reject() { done(99); }

void TFormMensagem::showEvent(QShowEvent* event) {
  // The modal loop starts from result 0, the first button's answer; a box
  // that ends without a button must answer 99.
  setResult(99);
  QDialog::showEvent(event);
}

void TFormMensagem::keyPressEvent(QKeyEvent* event) {
  // The box has no key of its own: Esc does not close it.
  if (event->key() == Qt::Key_Escape) {
    // Returns before QDialog's handler, which would turn Esc into reject().
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace core
