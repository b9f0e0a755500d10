/*
 * Gives the figures for deciding on a sale on credit. LerSituacaoCredito reads three sums from the
 * database, and LimiteDisponivel and LimiteDepois do plain arithmetic on them; ParcelasConferem
 * stands apart and checks the split of the amount.
 */
#include "sales/CreditoPedido.h"

#include "core/dm.h"
#include "platform/db/Connection.h"
#include "sales/CalculosPedido.h"

namespace sales {

TSituacaoCredito LerSituacaoCredito(core::Tdm& dm, std::int64_t cliente, rtl::TDateTime hoje) {
  db::TConnection& c = dm.RESTDataBase.StatementConnection();
  TSituacaoCredito s;
  s.Limite = c.ExecScalar("SELECT COALESCE(LIMITE, 0) FROM CLIENTES WHERE ID = :ID", {{"ID", cliente}}).AsCurrency();
  s.Aberto = c.ExecScalar("SELECT COALESCE(SUM(SALDO), 0) FROM TNOTADUPLICATA WHERE FK_CLIENTE = :ID AND SALDO > 0",
                          {{"ID", cliente}})
                 .AsCurrency();
  // The time is cut off `hoje` and the comparison is strict, so a bill due today is not overdue.
  s.Vencido = c.ExecScalar("SELECT COALESCE(SUM(SALDO), 0) FROM TNOTADUPLICATA WHERE FK_CLIENTE = :ID AND SALDO > 0 "
                           "AND DVENCIMENTO < :HOJE",
                           {{"ID", cliente}, {"HOJE", hoje.DateOnly()}})
                  .AsCurrency();
  return s;
}

rtl::Currency LimiteDisponivel(const TSituacaoCredito& s, rtl::Currency jaNoFechamento) {
  return Centavos(s.Limite - s.Aberto - jaNoFechamento);
}

// With a limit of 1000, 300 open and 100 in this closing, a sale of 700 gives -100, while
// LimiteDisponivel gives 600.
rtl::Currency LimiteDepois(const TSituacaoCredito& s, rtl::Currency valor, rtl::Currency jaNoFechamento) {
  return Centavos(s.Limite - (valor + s.Aberto + jaNoFechamento));
}

bool ParcelasConferem(const std::vector<TParcela>& parcelas, rtl::Currency valor) {
  rtl::Currency soma;
  for (const TParcela& p : parcelas) soma += p.Valor;
  return Centavos(soma) == Centavos(valor);
}

}  // namespace sales
