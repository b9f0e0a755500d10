#pragma once
// "Relatório de Compras Detalhadas": the company's inbound notes of a
// period with their items and costs, or the purchased items summed per
// group and sub-group.

#include "reports/screens/FrmRelComprasSimples.h"

class QCheckBox;
class QLabel;

namespace reports {

class TFrmRelComprasDetalhadas : public TFrmRelComprasSimples {
  Q_OBJECT
public:
  explicit TFrmRelComprasDetalhadas(core::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit* EditNf;
  QLineEdit *EditGrupo, *EditSub;
  QLabel *lblGrupo, *lblSub;
  QPushButton *btnGrupo, *btnSub;
  QLineEdit* eDITprODUTO;
  QCheckBox *chkDetalhado, *chkSimples;

  void ImprimirRelatorio() override;
  // The summary of the detailed layout: notes, their totals once each, and
  // the items' cost.
  struct TTotais {
    int Notas = 0;
    double TotalCompra = 0, TotalCusto = 0;
  };
  const TTotais& Totais() const { return totais_; }

private:
  TTotais totais_;
};

}  // namespace reports
