#pragma once
// The preview window. Qt header: use ShowPreview (Preview.h) unless the
// caller is a screen that needs the window itself.

#include <QDialog>
#include <memory>

#include "platform/report/PageRenderer.h"
#include "platform/report/Preview.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace report {

class TPreviewDialog : public QDialog {
public:
  TPreviewDialog(const TPreparedReport& report, TPreviewOptions options, QWidget* parent = nullptr);
  ~TPreviewDialog() override;

  int PageIndex() const { return page_; }  // 0-based
  int PageCount() const { return report_.PageCount(); }
  void GoToPage(int index);
  // Percent of the page's real size; the fit modes set it from the window.
  double Zoom() const { return zoom_; }
  void SetZoom(double percent);
  void FitWidth();
  void FitPage();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  enum class TFit { None, Width, Page };
  void Refresh();
  void ApplyFit();
  void ZoomChosen(int index);
  void Print();

  const TPreparedReport& report_;
  TPreviewOptions options_;
  TPageRenderer renderer_;
  int page_ = 0;
  double zoom_ = 100;
  TFit fit_ = TFit::Width;

  QToolButton* first_;
  QToolButton* prior_;
  QToolButton* next_;
  QToolButton* last_;
  QLabel* pageLabel_;
  QComboBox* zoomBox_;
  QScrollArea* scroll_;
  QLabel* view_;
};

}  // namespace report
