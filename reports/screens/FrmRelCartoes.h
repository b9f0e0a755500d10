#pragma once
// "Relatório de Cartões de Créditos": each card payment of the period's
// coupons with its fee, net amount and due date, grouped by card brand. The
// simple report (FrmRelCartoesSimples.h) shares the filters.

#include "reports/screens/RelatorioGerencial.h"

class QComboBox;
class QLineEdit;

namespace reports {

class TFrmRelCartoes : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelCartoes(core::Tdm& dm, QWidget* parent = nullptr);

  QComboBox* cbxTipo;  // "Por Vencimento", "Por Emissão"
  QLineEdit *EditBandeira, *EditDescBandeira;
  QLineEdit* EditCaixa;
  QLineEdit *EditGrupo, *EditDescGrupo;
  QLineEdit *EditSubGrupo, *EditDescSub;
  QPushButton *btnBandeira, *btnLimpaBandeira, *btnGrupo, *btnLimpaGrupo, *btnSubGrupo, *btnLimpaSubGrupo;
  QPushButton* btnPesquisaCaixa;  // beside "N° Caixa", as F2: the cashier-opening picker

  void ImprimirRelatorio() override;
  void PesquisaBandeira();
  void PesquisaGrupo();
  void PesquisaSubGrupo();

protected:
  // Opens sqlRelatorio with `colunas` over the card payments the filters
  // choose, then `final` (grouping, order); false when a filter was refused.
  bool AbrirCartoes(const std::string& colunas, const std::string& final);
  // "Relatório dos Cartões" + `tipo` + the period, and the filter line.
  void Titulos(const std::string& inicio);
};

}  // namespace reports
