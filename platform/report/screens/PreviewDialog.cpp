/*
 * A modal window that shows one page of a prepared report at a time, with buttons, keys and a zoom
 * list. Page and zoom changes end in Refresh, which renders the current page again at the current
 * zoom. While a fit mode is on, ApplyFit first works the zoom out from the page's size and the
 * scroll area's, so it has to run before Refresh. Printing goes to PrintOnPrinter, and its report
 * errors are shown as a message.
 */
#include "platform/report/screens/PreviewDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/report/ReportError.h"
#include "platform/report/screens/ReportScreens.h"
#include "platform/report/detail/QtFont.h"
#include "platform/ui/Seams.h"

namespace report {

namespace {

constexpr double kScreenDpi = 96;
// ApplyFit takes it off both sides, so 32 pixels in each direction.
constexpr int kPageGap = 16;  // pixels around the page in the window

struct TZoomChoice {
  const char* Text;
  double Percent;  // 0: fit width, -1: fit page
};

// The position in this table is the index in the zoom list: ZoomChosen looks the choice up by it,
// and the constructor selects entries 0, 1 and 4 by number. Reordering the rows means changing
// those numbers too.
constexpr TZoomChoice kZoomChoices[] = {
    {"Largura da página", 0}, {"Página inteira", -1}, {"50%", 50},  {"75%", 75},
    {"100%", 100},            {"150%", 150},          {"200%", 200},
};

QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// Keeps a reference to the report, not a copy, so the report must outlive the dialog; the options
// are its own. An empty caption falls back to the report's title, then to a fixed text.
TPreviewDialog::TPreviewDialog(const TPreparedReport& report, TPreviewOptions options, QWidget* parent)
    : QDialog(parent), report_(report), options_(std::move(options)) {
  setObjectName("PreviewDialog");
  const std::string caption = options_.Caption.empty() ? report.Info.Title : options_.Caption;
  setWindowTitle(caption.empty() ? QStringLiteral("Visualizar impressão") : QString::fromStdString(caption));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  resize(900, 700);

  auto* bar = new QHBoxLayout;
  // Arrows every screen font has (the media symbols draw as empty boxes in many).
  first_ = Button(this, "btnPrimeira", QString::fromUtf8("|◀"), QString::fromUtf8("Primeira página"));
  prior_ = Button(this, "btnAnterior", QString::fromUtf8("◀"), QString::fromUtf8("Página anterior"));
  pageLabel_ = new QLabel(this);
  pageLabel_->setObjectName("lblPagina");
  next_ = Button(this, "btnProxima", QString::fromUtf8("▶"), QString::fromUtf8("Próxima página"));
  last_ = Button(this, "btnUltima", QString::fromUtf8("▶|"), QString::fromUtf8("Última página"));
  zoomBox_ = new QComboBox(this);
  zoomBox_->setObjectName("cbxZoom");
  for (const TZoomChoice& choice : kZoomChoices) zoomBox_->addItem(QString::fromUtf8(choice.Text));
  auto* print = Button(this, "btnImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir o relatório"));
  auto* close = Button(this, "btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar a visualização"));
  for (QWidget* w : std::initializer_list<QWidget*>{first_, prior_, pageLabel_, next_, last_, zoomBox_}) bar->addWidget(w);
  bar->addStretch();
  bar->addWidget(print);
  bar->addWidget(close);

  view_ = new QLabel;
  view_->setObjectName("lblVisualizacao");
  view_->setAlignment(Qt::AlignCenter);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("scrPagina");
  scroll_->setWidget(view_);
  // The label grows to fill the view, so a page smaller than the window is centred by the label's
  // own alignment.
  scroll_->setWidgetResizable(true);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(scroll_, 1);
  // The fit modes follow the page area's own size, known only once it is
  // laid out (the window's resize comes before its children's).
  scroll_->installEventFilter(this);

  connect(first_, &QToolButton::clicked, this, [this] { GoToPage(0); });
  connect(prior_, &QToolButton::clicked, this, [this] { GoToPage(page_ - 1); });
  connect(next_, &QToolButton::clicked, this, [this] { GoToPage(page_ + 1); });
  connect(last_, &QToolButton::clicked, this, [this] { GoToPage(PageCount() - 1); });
  // The activated signal comes from the user's choice and not from setCurrentIndex, so selecting
  // the initial entry below does not run ZoomChosen.
  connect(zoomBox_, qOverload<int>(&QComboBox::activated), this, [this](int index) { ZoomChosen(index); });
  connect(print, &QToolButton::clicked, this, [this] { Print(); });
  connect(close, &QToolButton::clicked, this, &QDialog::reject);

  // ActualSize needs no zoom of its own: with no fit mode, zoom_ keeps its initial 100.
  switch (options_.Zoom) {
    case TPreviewZoom::PageWidth: fit_ = TFit::Width; break;
    case TPreviewZoom::WholePage: fit_ = TFit::Page; break;
    case TPreviewZoom::ActualSize: fit_ = TFit::None; break;
  }
  zoomBox_->setCurrentIndex(options_.Zoom == TPreviewZoom::PageWidth ? 0 : options_.Zoom == TPreviewZoom::WholePage ? 1 : 4);
  ApplyFit();
  Refresh();
}

TPreviewDialog::~TPreviewDialog() = default;

// Callers may pass an index outside the report, such as -1 from Page Up on the first page, which
// becomes 0. An empty report returns first because the clamp needs an upper bound not below the
// lower one. The fit is worked out again since pages can differ in size.
void TPreviewDialog::GoToPage(int index) {
  if (PageCount() == 0) return;
  page_ = std::clamp(index, 0, PageCount() - 1);
  ApplyFit();
  Refresh();
}

// Leaves the fit mode, so a later resize or page change keeps this percentage. Values outside 10
// to 400 are brought to the nearer limit.
void TPreviewDialog::SetZoom(double percent) {
  fit_ = TFit::None;
  zoom_ = std::clamp(percent, 10.0, 400.0);
  Refresh();
}

void TPreviewDialog::FitWidth() {
  fit_ = TFit::Width;
  ApplyFit();
  Refresh();
}

void TPreviewDialog::FitPage() {
  fit_ = TFit::Page;
  ApplyFit();
  Refresh();
}

void TPreviewDialog::ApplyFit() {
  if (fit_ == TFit::None || PageCount() == 0) return;
  const TPreparedPage& page = report_.Pages[page_];
  const double pxPerMm = kScreenDpi / detail::kMmPerInch;
  // A page fitted to the width is taller than the view: leave room for the
  // vertical scroll bar it brings, so that fitting does not change the room.
  QSize room = scroll_->contentsRect().size() - QSize(2 * kPageGap, 2 * kPageGap);
  if (fit_ == TFit::Width) room.rwidth() -= scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
  // Ratio of the free pixels to the page's pixels at 100%. A page 210 mm wide takes about 794
  // pixels at 96 dpi, so 635 free pixels give about 80%.
  const double byWidth = room.width() / (page.Width * pxPerMm) * 100;
  const double byHeight = room.height() / (page.Height * pxPerMm) * 100;
  // The smaller ratio is the one at which both sides of the page fit. The limits are the same as
  // in SetZoom.
  zoom_ = std::clamp(fit_ == TFit::Width ? byWidth : std::min(byWidth, byHeight), 10.0, 400.0);
}

void TPreviewDialog::ZoomChosen(int index) {
  const double percent = kZoomChoices[index].Percent;
  if (percent == 0) FitWidth();
  else if (percent < 0) FitPage();
  else SetZoom(percent);
}

void TPreviewDialog::Refresh() {
  const int count = PageCount();
  // page_ counts from 0 and the label from 1; an empty report shows 0 of 0.
  pageLabel_->setText(QString::fromUtf8("Página %1 de %2").arg(count ? page_ + 1 : 0).arg(count));
  first_->setEnabled(page_ > 0);
  prior_->setEnabled(page_ > 0);
  next_->setEnabled(page_ + 1 < count);
  last_->setEnabled(page_ + 1 < count);
  if (count == 0) {
    view_->clear();
    return;
  }
  // Zoom changes the rendering resolution instead of stretching a picture, so text stays sharp:
  // 150% renders at 144 dpi.
  const QImage image = renderer_.Render(report_.Pages[page_], kScreenDpi * zoom_ / 100);
  view_->setPixmap(QPixmap::fromImage(image));
}

void TPreviewDialog::Print() {
  // Works on a copy, so forcing the printer dialog leaves the stored options as they were.
  TPrintOptions print = options_.Print;
  print.ShowDialog = true;
  try {
    PrintOnPrinter(report_, print);
  } catch (const EReportError& e) {
    ui::MessageRequest request;
    request.text = std::string("Erro ao imprimir: ") + e.what();
    request.title = "Erro";
    request.buttons = {"OK"};
    // An installed message handler takes the place of the message box.
    if (const ui::MessageHandler& handler = ui::CurrentMessageHandler()) handler(request);
    else QMessageBox::critical(this, QString::fromStdString(request.title), QString::fromStdString(request.text));
  }
}

// Keys used for paging return at once; the rest, including Home and End without Ctrl, go on to
// QDialog, which among others closes the window on Escape.
void TPreviewDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown: GoToPage(page_ + 1); return;
    case Qt::Key_PageUp: GoToPage(page_ - 1); return;
    case Qt::Key_Home:
      if (event->modifiers() & Qt::ControlModifier) {
        GoToPage(0);
        return;
      }
      break;
    case Qt::Key_End:
      if (event->modifiers() & Qt::ControlModifier) {
        GoToPage(PageCount() - 1);
        return;
      }
      break;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

// Fits again when the scroll area itself is resized. ApplyFit measures that area's contents
// rectangle, which does not shrink when scroll bars appear, so a new picture does not set off
// another round. The event is passed on, so the scroll area still handles it.
bool TPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_ && event->type() == QEvent::Resize && fit_ != TFit::None) {
    ApplyFit();
    Refresh();
  }
  return QDialog::eventFilter(watched, event);
}

void ShowPreviewWindow(const TPreparedReport& report, const TPreviewOptions& options) {
  // Widgets need a QApplication; the cast is null when there is no application object or it is of
  // a lesser kind, such as a console one.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    throw EReportError("A visualização precisa da aplicação de telas");
  }
  TPreviewDialog dialog(report, options, QApplication::activeWindow());
  ui::ShowModal(dialog);
}

}  // namespace report
