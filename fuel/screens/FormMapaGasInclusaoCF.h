#pragma once
// "Inclusão de Saída": one exit document of the LPG map typed by hand, with
// its model.

#include "fuel/screens/FormMapaGasInclusaoNF.h"

namespace fuel {

class TFormMapaGasInclusaoCF : public TFormMapaGasInclusaoNF {
  Q_OBJECT
public:
  explicit TFormMapaGasInclusaoCF(core::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit* EditModelo;

  TDocumentoGas Documento() const override;
};

}  // namespace fuel
