#pragma once
// The wait window shown, without blocking, while long work runs on the
// user-interface thread.

#include <QDialog>

class QLabel;

namespace ui {

class TFormWait : public QDialog {
  Q_OBJECT
public:
  explicit TFormWait(QWidget* parent = nullptr);

  QLabel* LabelMensagem;

  // Sets the text and lets the window repaint before the work goes on.
  void SetMensagem(const QString& text);
};

// The one wait window at a time; empty while none is shown.
extern TFormWait* FormWait;

// Shows the wait window for the lifetime of the object (creating it when none
// exists) and frees it afterwards, also when the work throws.
class WaitWindow {
public:
  explicit WaitWindow(const QString& text = QStringLiteral("AGUARDE..."));
  ~WaitWindow();
  WaitWindow(const WaitWindow&) = delete;
  WaitWindow& operator=(const WaitWindow&) = delete;

  void SetText(const QString& text);

private:
  bool owner_ = false;
};

}  // namespace ui
