#pragma once
// "Relatório Geral de Vendas": the management summary of a period in one
// document (fuel sales per tank, shop sales per product group, expenses,
// card sales with their fees, and the closing profit statement), and the
// cost run "Calcular Custos" that gives the period's fuellings the cost of
// the purchase notes (CustoAbastecimentos.h).

#include <vector>

#include "platform/db/Query.h"
#include "reports/CustoAbastecimentos.h"
#include "reports/screens/RelatorioGerencial.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;

namespace reports {

class TFrmRelVendasGeral : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelVendasGeral(core::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit *EditHoraI, *EditHoraF;
  QLineEdit *EditGrupo, *EditDescGrupo;
  QLineEdit *EditSubGrupo, *EditDescSub;
  QLineEdit *EditDespesa, *EditDescDesp;
  QPushButton *btnGrupo, *btnLimpaGrupo, *btnSubGrupo, *btnLimpaSubGrupo, *btnDespesa, *btnLimpaDespesa;
  QCheckBox* chkDespesaPDV;
  QPushButton* btncusto;
  QProgressBar* ProgressBar1;

  // The four sections of the report.
  db::TQuery sqlCombustiveis, sqlVendasGrupo, sqldespesas, sqlCartoes;
  // The cost spans of the last cost run.
  std::vector<TIntervaloCusto> cdsCusto;

  void ImprimirRelatorio() override;
  void btncustoClick();
  void PesquisaDespesa();

  // The closing statement of the last print.
  struct TResultado {
    double LucroCombustiveis = 0, LucroProdutos = 0, LucroBruto = 0, Despesas = 0, TaxasCartoes = 0,
           LucroLiquido = 0;
  };
  const TResultado& Resultado() const { return resultado_; }

private:
  // The time window, when both times are filled; false with a message when
  // a time is not one.
  bool LerHorario();
  void AbrirSecoes();
  void MontarSecoes();
  void CalcularResultado();
  void ExportarPlanilha();

  bool horario_ = false;
  rtl::TDateTime hora1_, hora2_;
  TResultado resultado_;
};

}  // namespace reports
