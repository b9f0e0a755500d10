#pragma once
// "Lista de Cupons Referênciados": the NFC-e coupons the NF-e being edited
// refers to, in the invoice module's list; added by hand or imported from
// the coupon selection, never twice (same number and series).

#include "core/screens/base/FormPadrao.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace core {
class TGridDados;
}
namespace db {
class TClientDataSet;
}

namespace cashier {

class TFormNotaCupom : public core::TFormPadrao {
  Q_OBJECT
public:
  // `cdsCupomREF` holds the note's references (fields as DefinirCupomREF).
  TFormNotaCupom(core::Tdm& dm, db::TClientDataSet& cdsCupomREF, QWidget* parent = nullptr);

  // The reference list's structure: TNOTA, COO, ECF, MODELO, CHAVE.
  static void DefinirCupomREF(db::TClientDataSet& cds);

  // The note's customer, handed to the coupon selection.
  int ClienteNota = 0;

  QCheckBox *cxCheckBox1, *ckPAF;
  QWidget* PanelManual;
  QLineEdit *EditCOO, *EditECF, *EditModelo, *EditChave;
  QPushButton *btnAdicionar, *btnImportar, *btnExportar, *btnFechar;
  core::TGridDados* GridCupons = nullptr;

  void FormShow() override;
  void cxCheckBox1Click();
  void AdvGlowButton1Click();  // "Adicionar"
  void btnImportarClick();
  void ExcluirCupom();         // the Delete key on the grid

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  // Appends unless a reference of that number and series exists.
  void Adicionar(int coo, int ecf, const std::string& modelo, const std::string& chave);

  db::TClientDataSet& refs_;
};

// What the coupon screen was closed with.
struct TCuponsDaNota {
  bool Gravar = false;  // "Gravar": the list is to be used
  bool PAF = false;     // "PAF" ticked
};

// The note editor's "coupons referenced" action: the screen over the note's
// list (given its structure when it has none yet), shown modally.
TCuponsDaNota AbrirNotaCupom(core::Tdm& dm, QWidget* pai, db::TClientDataSet& cdsCupomREF, int clienteNota);

}  // namespace cashier
