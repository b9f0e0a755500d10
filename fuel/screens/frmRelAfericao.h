#pragma once
// "Relatório de Aferições": the calibration pours of a period, per day.

#include "core/screens/base/frmFiltroRelatorio.h"

class QDateEdit;

namespace fuel {

class TfrmRelAfericao : public core::TfrmFiltroRelatorio {
  Q_OBJECT
public:
  explicit TfrmRelAfericao(core::Tdm& dm, QWidget* parent = nullptr);

  QDateEdit *Data1, *data2;

  void ImprimirRelatorio() override;
};

}  // namespace fuel
