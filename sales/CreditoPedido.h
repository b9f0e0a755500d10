#pragma once
// The credit policy of a credit sale ("A PRAZO") at the order closing: the
// customer's credit limit, counting what the closing already put on the
// customer's account, and the refusal of customers with overdue debts; and
// the instalments, which must add up to the amount sold on credit.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

class QWidget;

namespace core {
class Tdm;
}

namespace sales {

struct TSituacaoCredito {
  rtl::Currency Limite;   // the customer's LIMITE (0 when empty)
  rtl::Currency Aberto;   // the customer's receivables still owed
  rtl::Currency Vencido;  // of which due before today
};

// Reads the customer's limit and receivables; `hoje` is the business date.
TSituacaoCredito LerSituacaoCredito(core::Tdm& dm, std::int64_t cliente, rtl::TDateTime hoje);

// What the limit still allows after `valor` and `jaNoFechamento` (the VALE
// lines already taken in this closing), rounded to cents; below 0 the sale
// needs a release.
rtl::Currency LimiteDepois(const TSituacaoCredito& s, rtl::Currency valor, rtl::Currency jaNoFechamento);
rtl::Currency LimiteDisponivel(const TSituacaoCredito& s, rtl::Currency jaNoFechamento);

struct TParcela {
  rtl::TDateTime Vencimento;
  rtl::Currency Valor;
};

// The instalment dialog of a credit sale: the amount to split and the
// customer go in; the instalments come back in order, or nothing when the
// user gave up.
using TEscolherParcelas =
    std::function<std::optional<std::vector<TParcela>>(QWidget* pai, rtl::Currency valor, std::int64_t cliente)>;
// Whether the instalments add up to the amount (compared in cents).
bool ParcelasConferem(const std::vector<TParcela>& parcelas, rtl::Currency valor);

}  // namespace sales
