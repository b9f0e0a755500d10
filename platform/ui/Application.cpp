/*
 * Catches what event handlers throw at the point where Qt delivers each event. The exception is
 * first written to the log, then handed to the reporter if one is set. A flag keeps a second
 * report from opening inside the first.
 */
#include "platform/ui/Application.h"

#include <QEvent>
#include <QtGlobal>
#include <exception>

namespace ui {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

std::string TApplication::TextoDoErro(const std::string& mensagem) {
  return "Erro inesperado: " + mensagem + "\nA operação não foi concluída; os dados digitados foram mantidos.";
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    Report(e.what(), receiver, event);
  } catch (...) {
    Report("exceção desconhecida", receiver, event);
  }
  // Reached only after an exception: the event counts as not handled.
  return false;
}

void TApplication::Report(const std::string& mensagem, const QObject* receiver, const QEvent* event) {
  qCritical("Exceção em um tratador de evento (%s \"%s\", evento %d): %s",
            receiver ? receiver->metaObject()->className() : "?",
            receiver ? qPrintable(receiver->objectName()) : "", event ? static_cast<int>(event->type()) : 0,
            mensagem.c_str());
  // The message box runs its own loop; an exception it meets while an
  // earlier one is being shown is only logged.
  if (!reporter_ || reporting_) return;
  reporting_ = true;
  try {
    reporter_(TextoDoErro(mensagem));
  } catch (const std::exception& e) {
    qCritical("Falha ao mostrar o erro: %s", e.what());
  } catch (...) {
    qCritical("Falha ao mostrar o erro");
  }
  // Both catches above lead here; were the flag left set, later errors would be logged but no
  // longer shown.
  reporting_ = false;
}

}  // namespace ui
