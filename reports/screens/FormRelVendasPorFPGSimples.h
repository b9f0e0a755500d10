#pragma once
// "Relatório de Vendas Por Forma de Pagamento Simples": one total per tender
// description over the period's coupons.

#include "reports/screens/FormRelVendasPorFPG.h"

namespace reports {

class TFormRelVendasPorFPGSimples : public TFormRelVendasPorFPG {
  Q_OBJECT
public:
  explicit TFormRelVendasPorFPGSimples(core::Tdm& dm, QWidget* parent = nullptr);
  void ImprimirRelatorio() override;
};

}  // namespace reports
