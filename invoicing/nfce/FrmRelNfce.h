#pragma once
// "Relatório de NFC-e Emitidas": the company's authorised and cancelled
// NFC-e of a period with key, protocol, net value and CFOP, grouped by
// situation and day; optionally only those handed over in another month
// than the one they were issued in.

#include "reports/RelatorioGerencial.h"

class QCheckBox;

namespace invoicing::nfce {

class TFrmRelNfce : public reports::TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelNfce(core::Tdm& dm, QWidget* parent = nullptr);

  QCheckBox* chkDataDif;  // "Emissão diferente de autorização"

  void ImprimirRelatorio() override;
};

// The authorisation time of a processed NFC-e: its protocol's dhRecbto, as
// written (zero when the text holds none).
rtl::TDateTime HoraAutorizacao(const std::string& xmlRetorno);

}  // namespace invoicing::nfce
