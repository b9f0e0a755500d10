#pragma once
// "Volume Recebido": how the litres of a fuel note are split over the tanks,
// edited in the note's tank list; "Gravar" passes every row through the
// list's rule (three-digit tank, the balance for costing set to the litres).

#include "core/screens/base/FormPadrao.h"

class QLabel;
class QPushButton;

namespace cashier {
class TGradeEdicao;
}
namespace db {
class TClientDataSet;
}

namespace fuel {

class TFormNotaTanque : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormNotaTanque(core::Tdm& dm, db::TClientDataSet& cdsTanque, QWidget* parent = nullptr);

  // The tank list's structure (TNOTA, NRTANQUE, QTD, SALDO, CUSTO, DATA) and
  // its rule on every post: NRTANQUE as three digits ("000" refused), SALDO := QTD.
  static void DefinirCdsTanque(db::TClientDataSet& cds);

  // Rows are added and changed there; Delete removes a row at once.
  cashier::TGradeEdicao* GridTanques;
  QLabel* lblTanques;  // the tanks registered and how a row is added
  QPushButton *btnGravar, *btnFechar;

  // False (with the reason shown) when a row is refused; it stays pending.
  bool btnGravarClick();

private:
  db::TClientDataSet& tanques_;
};

// The note editor's "Tanques" and the purchase import's "Informar Tanque":
// the screen over the note's tank list (given its structure and rule when it
// has none yet), shown modally; true once "Gravar" passed every row.
bool AbrirNotaTanque(core::Tdm& dm, QWidget* pai, db::TClientDataSet& cdsTanque);

}  // namespace fuel
