/*
 * Keeps one process-wide set of dialogs, built empty on first use and replaced whole.
 */
#include "core/Dialogos.h"

namespace core {

namespace {
TDialogos& Instalados() {
  static TDialogos dialogos;
  return dialogos;
}
}  // namespace

void SetDialogos(TDialogos dialogos) { Instalados() = std::move(dialogos); }
const TDialogos& Dialogos() { return Instalados(); }

}  // namespace core
