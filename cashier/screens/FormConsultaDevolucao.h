#pragma once
// "Consulta Devoluções": a product's returns of a period on counter orders.

#include "cashier/screens/FormHistoricoProduto.h"

namespace cashier {

class TFormConsultaDevolucao : public TFormHistoricoProduto {
  Q_OBJECT
public:
  explicit TFormConsultaDevolucao(core::Tdm& dm, QWidget* parent = nullptr);

private:
  void Abrir(const TPeriodoProduto& periodo) override;
};

}  // namespace cashier
