#pragma once
// Shortcut keys as FUNCOES stores them: the key's virtual-key code (the codes
// of the keyboards the stations were set up with, e.g. 112 for F1) and a
// separate Ctrl flag.

#include <QKeySequence>

namespace core {

// The shortcut for a stored key; empty for a code no key has.
QKeySequence AtalhoDeTeclaVirtual(int chave, bool ctrl);

// The virtual-key code of a pressed key (Qt::Key and whether it came from the
// numeric keypad); 0 for a key that has none.
int TeclaVirtualDe(int teclaQt, bool teclado_numerico);

}  // namespace core
