#pragma once
// "Relatório de NFC-e Emitidas": the consumer invoices of a period, the
// authorised ones and the cancelled ones, by situation and day, with their
// key, protocol, authorisation time, CFOP and value.

#include "reports/screens/RelatorioGerencial.h"

class QCheckBox;

namespace reports {

// The authorisation time of a processed NFC-e: the receipt time of the
// protocol in its XML, as written (the zone suffix ignored); zero when the
// XML carries no protocol.
rtl::TDateTime HoraAutorizacao(const std::string& xmlProcessado);

class TFrmRelNfce : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelNfce(core::Tdm& dm, QWidget* parent = nullptr);

  // Only the NFC-e authorised in another month (or year) than the one
  // they were issued in.
  QCheckBox* chkDataDif;

  void ImprimirRelatorio() override;

private:
  void MontarDetalhe();
};

}  // namespace reports
