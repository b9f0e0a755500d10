#pragma once
// The semi-transparent black background shown behind every modal screen of
// the application while one is open.

#include <QSet>
#include <QWidget>

namespace core {

class TFormBackground : public QWidget {
  Q_OBJECT
public:
  static constexpr int kOpacidade = 150;  // of 255

  explicit TFormBackground(QWidget* parent = nullptr);

  // The modal screens open now.
  int ModaisAbertos() const { return static_cast<int>(modais_.size()); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
  void Fechou(QObject* janela);

private:

  QSet<QObject*> modais_;
};

}  // namespace core
