#pragma once
// Where a product was sold and where it came back in a period: its items on
// counter orders and on the front end's coupons, its returns on orders, and
// the rewrite of the unit cost stored on those sales and on the fuellings of
// its nozzles.

#include <string>

#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace db {
class TDataSet;
class TQuery;
}

namespace cashier {

struct TPeriodoProduto {
  int Produto = 0;
  rtl::TDateTime Data1, Data2;  // both days included
};

// One row per sold item: the order items of orders paid in the period that
// never became a note, and the coupon items of coupons of the period.
void AbrirVendasProduto(db::TQuery& q, const TPeriodoProduto& p);

// One row per order item returned in the period (of a paid order).
void AbrirDevolucoesProduto(db::TQuery& q, const TPeriodoProduto& p);

// Keeps the rows whose DESCRICAO_ADIC contains `grade` (case ignored); an
// empty text shows every row again.
void FiltrarGrade(db::TDataSet& lista, const std::string& grade);

// Sets VL_CUSTO to `custo` on the product's coupon items and order items of
// the period (orders that became notes too) and on the fuellings of the
// period of every nozzle of the product, all in one transaction.
void AlterarCustoProduto(core::Tdm& dm, const TPeriodoProduto& p, double custo);

}  // namespace cashier
