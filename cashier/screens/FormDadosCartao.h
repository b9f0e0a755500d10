#pragma once
// "Informe os Dados do Cartão": network, brand, document and authorisation
// numbers and the time of a card entry typed by hand. "OK" checks each
// field in turn, naming the first one missing.

#include "cashier/TrocaForma.h"
#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cashier {

class TFormDadosCartao : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormDadosCartao(core::Tdm& dm, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QComboBox *cbxREDE, *cbxBandeira;
  QLineEdit *EditDOC, *EditAut, *EditHora;
  QPushButton *btnOK, *btnCancelar;

  void FormShow() override;
  void btnDinClick();
  // The typed data, the brand's id, name, term and fee included.
  TDadosCartao Dados() const;

private:
  bool LerHora(rtl::TDateTime& hora) const;

  db::TQuery bandeiras_;
};

}  // namespace cashier
