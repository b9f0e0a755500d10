#pragma once
// "Mapa Resumo por ECF": the fiscal summary map, one line per fiscal printer
// and day with its reduction Z figures and the day's coupon totals by tax
// situation, signed by the establishment's responsible person.

#include "reports/screens/RelatorioGerencial.h"

class QComboBox;

namespace reports {

class TFrmRelMapaResumo : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelMapaResumo(core::Tdm& dm, QWidget* parent = nullptr);

  QComboBox* cbxECF;  // a printer's serial, typed or chosen; empty: every printer

  void FormShow() override;
  void ImprimirRelatorio() override;

private:
  void MontarCabecalho();
  void MontarRodape();
  std::string Empresa(const char* campo) const;

  report::TTextElement *periodo_, *nome_, *endereco_, *municipio_, *uf_, *cnpj_;
  report::TTextElement *responsavel_, *funcao_;
};

}  // namespace reports
