#pragma once
// The callbacks of block C's fiscal-printer item records (C481, C485, C491,
// C495). Before each such line the callback may change the record and ask,
// by five flags, for a zero amount to be written as an empty field. The flags
// start false for every record.

#include <array>
#include <functional>

#include "taxfiles/common/FiscSPED.h"

namespace taxfiles::contribuicoes {

class TRegistroC481;
class TRegistroC485;
class TRegistroC491;
class TRegistroC495;

using TWriteRegistroC481Event =
    std::function<void(TRegistroC481& AC481, bool& ANullVL_BC_PIS, bool& ANullALIQ_PIS, bool& ANullQUANT_BC_PIS,
                       bool& ANullALIQ_PIS_QUANT, bool& ANullVL_PIS)>;
using TWriteRegistroC485Event =
    std::function<void(TRegistroC485& AC485, bool& ANullVL_BC_COFINS, bool& ANullALIQ_COFINS,
                       bool& ANullQUANT_BC_COFINS, bool& ANullALIQ_COFINS_QUANT, bool& ANullVL_COFINS)>;
using TWriteRegistroC491Event =
    std::function<void(TRegistroC491& AC491, bool& ANullVL_BC_PIS, bool& ANullALIQ_PIS, bool& ANullQUANT_BC_PIS,
                       bool& ANullALIQ_PIS_QUANT, bool& ANullVL_PIS)>;
using TWriteRegistroC495Event =
    std::function<void(TRegistroC495& AC495, bool& ANullVL_BC_COFINS, bool& ANullALIQ_COFINS,
                       bool& ANullQUANT_BC_COFINS, bool& ANullALIQ_COFINS_QUANT, bool& ANullVL_COFINS)>;

// Base of block C: holds the callbacks and the flags of the line being built.
class TBloco_CEventos : public taxfiles::TFiscSPED {
public:
  TWriteRegistroC481Event OnBeforeWriteRegistroC481;
  TWriteRegistroC485Event OnBeforeWriteRegistroC485;
  TWriteRegistroC491Event OnBeforeWriteRegistroC491;
  TWriteRegistroC495Event OnBeforeWriteRegistroC495;

protected:
  using taxfiles::TFiscSPED::TFiscSPED;

  // Runs the callback, when there is one, for the record about to be written.
  template <class Event, class Registro>
  void PerguntaNulos(const Event& event, Registro& r) {
    nulos_ = {};
    if (event) event(r, nulos_[0], nulos_[1], nulos_[2], nulos_[3], nulos_[4]);
  }
  // Whether the amount at this position (base, rate, quantity, rate per unit,
  // value) of the line being built is written empty when zero.
  bool NuloPedido(int campo) const { return nulos_.at(static_cast<std::size_t>(campo)); }

private:
  std::array<bool, 5> nulos_{};
};

}  // namespace taxfiles::contribuicoes
