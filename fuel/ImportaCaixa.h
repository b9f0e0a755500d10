#pragma once
// A worksheet shift built from cashier openings of the front end: the head,
// one nozzle row per registry nozzle with the openings' readings, one cash
// line per payment form, the link of the openings' open vouchers and the
// openings' shop sales. One unit of work: a failure leaves nothing.

#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}

namespace fuel {

// What the shift dialog gave.
struct TTurnoEscolhido {
  rtl::TDateTime Data;
  std::string Turno;
  std::string Frentistas = {};  // the attendants' names as typed, kept on the shift
};

// The date a shift of these openings is proposed: the earliest opening's.
rtl::TDateTime DataDosCaixas(core::Tdm& dm, const std::vector<int>& caixas);

// The new shift's id. The openings are not changed.
int ImportarCaixas(core::Tdm& dm, const std::vector<int>& caixas, const TTurnoEscolhido& turno);

}  // namespace fuel
