#pragma once
// The main window until the main menu exists: it tells how the start-up
// ended and which company profile is open.

#include <QMainWindow>

namespace core {
class Tdm;
}

class StartupWindow : public QMainWindow {
  Q_OBJECT
public:
  explicit StartupWindow(const core::Tdm& dm, QWidget* parent = nullptr);
};
