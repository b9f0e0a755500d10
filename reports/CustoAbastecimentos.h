#pragma once
// The cost run of the general sales report: each fuelling of a period takes
// the unit cost of the latest purchase note of its nozzle's product issued
// on or before its day; fuellings before the period's first purchase take
// that purchase's cost, and a nozzle without purchases in the period keeps
// the latest cost recorded before it for the same product.

#include <functional>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace db {
class TConnection;
}

namespace reports {

// A span of days of one nozzle and the unit cost its fuellings take.
struct TIntervaloCusto {
  long long NRBICO = 0;
  double CUSTO = 0;
  rtl::TDateTime D1, D2;
};

// A purchase of the nozzle's product: its issue day and unit cost.
struct TCompraCusto {
  rtl::TDateTime Data;
  double Custo = 0;
};

// The spans of one nozzle over d1..d2 from its purchases (ordered by day),
// in order of their first day. `custoAnterior(dia)` gives the latest known
// positive cost of the product before that day (0 when there is none).
std::vector<TIntervaloCusto> IntervalosBico(long long bico, const std::vector<TCompraCusto>& compras,
                                            rtl::TDateTime d1, rtl::TDateTime d2,
                                            const std::function<double(rtl::TDateTime)>& custoAnterior);

// Rewrites BICOSABASTHIST.VL_CUSTO of the company's fuellings of d1..d2
// (calibrations left alone) in one transaction; a span without a known
// cost leaves its fuellings as they are. `passo(feitos, total)` reports
// progress. Returns the spans, ordered by nozzle and first day.
std::vector<TIntervaloCusto> CalcularCustos(db::TConnection& conexao, long long empresa, rtl::TDateTime d1,
                                            rtl::TDateTime d2, const std::function<void(int, int)>& passo);

}  // namespace reports
