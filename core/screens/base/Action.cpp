#include "core/screens/base/Action.h"

#include <exception>

#include "core/Exec.h"

namespace core {

TAction::TAction(const QString& caption, int tag, int groupIndex, QObject* parent)
    : QAction(caption, parent), tag_(tag), groupIndex_(groupIndex) {
  connect(this, &QAction::triggered, this, [this] { Execute(); });
}

void TAction::Execute() {
  // Runs a copy, so that a handler that replaces OnExecute stays alive while it runs.
  TExecuteHandler handler = OnExecute;
  if (!handler) return;
  try {
    handler(*this);
  } catch (const std::exception& e) {
    // What the handler did not catch itself is reported as the platform would.
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

void TAction::SetVisivel(bool visivel) {
  if (visivel == visivel_) return;
  visivel_ = visivel;
  emit VisivelMudou(visivel);
}

void TAction::SetBloqueio(TBloqueio motivo, bool ativo) {
  bloqueios_ = ativo ? (bloqueios_ | motivo) : (bloqueios_ & ~static_cast<unsigned>(motivo));
  setEnabled(bloqueios_ == 0);
}

}  // namespace core
