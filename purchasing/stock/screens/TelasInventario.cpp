/*
 * Runs the counting form and the inventory chooser modally behind two plain functions, so callers
 * need neither form class.
 */
#include "purchasing/stock/screens/TelasInventario.h"

#include "platform/ui/Seams.h"
#include "purchasing/stock/screens/FormDigitaInventario.h"
#include "purchasing/stock/screens/FormEscolheInventario.h"

namespace purchasing {

bool DigitarInventario(core::Tdm& dm, QWidget* pai, const std::string& id) {
  TFormDigitaInventario tela(dm, pai);
  tela.vIDInventario = id;
  if (pai) tela.resize(pai->window()->size());
  return ui::ShowModal(tela) == QDialog::Accepted;
}

long long EscolherInventario(core::Tdm& dm, QWidget* pai) {
  TFormEscolheInventario tela(dm, pai);
  // The form is still alive here, so its query can give the ID.
  return ui::ShowModal(tela) == QDialog::Accepted ? tela.Escolhido() : 0;
}

}  // namespace purchasing
