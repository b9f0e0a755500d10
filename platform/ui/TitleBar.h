#pragma once
// The title bar that the borderless windows draw themselves: the window's
// caption on the left, its own buttons on the right; dragging it moves the
// window.

#include <QPoint>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace ui {

class TitleBar : public QWidget {
  Q_OBJECT
public:
  explicit TitleBar(QWidget* parent = nullptr);

  // Follows the caption of the window it sits in.
  void SetCaption(const QString& caption);
  QString Caption() const;

  // Adds a flat button at the right end (buttons appear in the order added).
  QToolButton* AddButton(const QString& text, const QString& objectName,
                         const QString& hint = QString());

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QLabel* caption_;
  QHBoxLayout* layout_;
  QPoint dragOffset_;
  bool dragging_ = false;
};

}  // namespace ui
