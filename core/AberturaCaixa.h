#pragma once
// The write of a cashier opening, apart from its dialogs.

namespace core {

class Tdm;

// Inserts a new opening of the user with its balance, only when the user has
// none open: the check and the insert run in one transaction under a lock
// that the stations take in turn, so two stations opening the same user's
// cashier at once open one. The new opening's id, or 0 when one was open.
int GravarAberturaCaixa(Tdm& dm, int vUsuario, double saldo);

}  // namespace core
