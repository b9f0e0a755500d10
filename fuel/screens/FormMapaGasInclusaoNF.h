#pragma once
// "Inclusão de Entrada": one entry document of the LPG map typed by hand;
// "Gravar" checks it and closes with OK, the map screen stores it.

#include "core/screens/base/FormPadrao.h"
#include "fuel/MapaGas.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fuel {

class TFormMapaGasInclusaoNF : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormMapaGasInclusaoNF(core::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit *EditData, *EditNumero, *EditSerie, *EditQtd, *EditValor;
  QPushButton *btnGravar, *btnFechar;
  QLabel* LabelTitulo;

  // False (with the warning shown) while a field is missing.
  bool btnGravarClick();
  virtual TDocumentoGas Documento() const;

protected:
  QFormLayout* campos_;
};

}  // namespace fuel
