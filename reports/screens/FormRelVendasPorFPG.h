#pragma once
// "Relatório de Vendas Por Forma de Pagamento Detalhado": every tender of the
// period's coupons, grouped by its description.

#include "reports/screens/RelatorioGerencial.h"

namespace reports {

// The tenders of the company's coupons of a period that sold something:
// coupon, item and tender not cancelled. The company of a coupon is that of
// its cashier opening.
extern const char* const kTendersDoPeriodo;

class TFormRelVendasPorFPG : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFormRelVendasPorFPG(core::Tdm& dm, QWidget* parent = nullptr);
  void ImprimirRelatorio() override;

protected:
  // The period and the company into a statement of these reports.
  void AbrirPeriodo(db::TQuery& consulta, const std::string& sql);
};

}  // namespace reports
