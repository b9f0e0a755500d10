#pragma once
// "Referenciar Cupons": the counter coupons (fiscal-printer coupons or
// NFC-e) the note refers to, chosen in the coupon list, and the note's items
// built from their items grouped by product, with one operation code typed
// by the user. With the station setting VLMARGEM a product is one item at
// its average net price; without it one item per unit price.

#include <string>

#include "invoicing/manual/screens/EditorNFe.h"

class QWidget;

namespace invoicing::manual {

class TItensCupons {
public:
  TItensCupons(TEditorNFe& editor, bool vlMargem);

  // The whole dialogue: coupon list, operation code, whether to drop the
  // items keyed so far, the import. False when nothing was imported.
  bool Executar(QWidget* pai);
  // Appends the grouped items of the coupons in cdsCupomREF (`paf`: they are
  // fiscal-printer coupons). Raises ECalculoNota, with nothing appended,
  // when a group's quantity (VLMARGEM) or unit price is 0. The items added.
  int Importar(const std::string& cfop, bool paf);

private:
  TEditorNFe& editor_;
  bool vlMargem_;
};

}  // namespace invoicing::manual
