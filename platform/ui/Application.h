#pragma once
// The program's application object. An exception that escapes an event
// handler (a click, a focus change, a timer) would unwind through Qt's event
// loop and end the program, losing whatever the open screens hold; here it
// stops at the event's delivery: it is logged, shown to the user, and the
// loop goes on with every screen as it was.

#include <QApplication>
#include <functional>
#include <string>

namespace ui {

class TApplication : public QApplication {
  Q_OBJECT
public:
  // Shows the text of an exception caught at the event loop.
  using TReporter = std::function<void(const std::string& texto)>;

  TApplication(int& argc, char** argv);

  // Replaces how a caught exception is shown; unset, it is only logged.
  void SetReporter(TReporter reporter) { reporter_ = std::move(reporter); }

  bool notify(QObject* receiver, QEvent* event) override;

  // The text shown for an exception's message.
  static std::string TextoDoErro(const std::string& mensagem);

private:
  void Report(const std::string& mensagem, const QObject* receiver, const QEvent* event);

  TReporter reporter_;
  bool reporting_ = false;
};

}  // namespace ui
