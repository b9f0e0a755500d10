#pragma once
// "Digitação Rápida de Produto": the products in an editable grid, filtered
// by description, group and subgroup; Enter on a bar code sets that
// product's shop stock to a typed quantity (absolutely), and F2 gives the
// current product a bar code. Every change goes straight into PRODUTOS,
// without audit or stock log; a fuel's only tank follows its stock, and a
// fuel in several tanks says which to correct.

#include <string>

#include "core/screens/base/FormPadrao.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace core {
class TGridDados;
}
namespace db {
class TTable;
}
namespace registrations {
class TdmCadastros;
}

namespace purchasing {

class TFormDigitaRapida : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormDigitaRapida(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent = nullptr);
  ~TFormDigitaRapida() override;

  QLabel* LabelTitulo;
  QComboBox *cbxGrupoGeral, *cbxGrupo;
  QLineEdit *eDITprODUTO, *EditBarras;
  core::TGridDados* GridProdutos;

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  // Enter does not move between fields and Esc does not close.
  void FormKeyPress(QChar&) override {}

  // The server-side filter of the description and the lookups.
  void eDITprODUTOChange();
  void EditBarrasKeyPress();
  // F2: a bar code for the current product.
  void AtribuirEAN();
  void FormClose();

private:
  db::TTable& Produtos();
  void AcompanharTanques(db::TTable& produtos);

  registrations::TdmCadastros& cad_;
  bool fechado_ = false;
  std::string avisoTanques_;  // said once the row is posted
};

}  // namespace purchasing
