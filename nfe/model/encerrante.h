#pragma once
// Nozzle, pump, tank and totalizer readings of a fuelling.

#include "platform/rtl/Currency.h"

namespace nfe {

class Tencerrante {
public:
  int nBico{};
  int nBomba{};
  int nTanque{};
  rtl::Currency vEncIni;
  rtl::Currency vEncFin;
};

}  // namespace nfe
