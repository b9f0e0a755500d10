#pragma once
// "Informe o Tipo de Carteira": the digital wallet of a tender.

#include <string>

#include "core/screens/base/FormPadrao.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace cashier {

class TFormDadosCarteira : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormDadosCarteira(core::Tdm& dm, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QComboBox* cbxCarteira;
  QPushButton *btnOK, *btnCancelar;

  void FormShow() override;
  void btnDinClick();
  std::string Carteira() const;
};

}  // namespace cashier
