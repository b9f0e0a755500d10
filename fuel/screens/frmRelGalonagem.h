#pragma once
// "Relatório de Galonagem": costs the period's pump sales against the
// purchase batches ("Calcular Galonagem") and prints the stored costing per
// product and note with cost, sale and profit.

#include <vector>

#include "core/screens/base/frmFiltroRelatorio.h"
#include "fuel/Galonagem.h"
#include "platform/report/PreparedReport.h"

class QDateEdit;
class QPushButton;

namespace fuel {

report::TPreparedReport PrepararGalonagem(const std::vector<TLinhaGalonagem>& linhas, const std::string& titulo);

class TfrmRelGalonagem : public core::TfrmFiltroRelatorio {
  Q_OBJECT
public:
  explicit TfrmRelGalonagem(core::Tdm& dm, QWidget* parent = nullptr);

  QDateEdit *Data1, *data2;
  QPushButton* btncusto;

  void btncustoClick();
  void ImprimirRelatorio() override;
};

}  // namespace fuel
