#pragma once
// The program's run: the main data module and its start-up road, the
// modules in their start-up order, then the main window and the message loop.
// The executable and the start-up benchmark run the same road.

#include <QString>

namespace app {

// Screenshot: a file that takes a picture of the screen every half second
// (empty: none). The exit code of the message loop.
int Executar(int argc, char** argv, const QString& screenshot);

}  // namespace app
