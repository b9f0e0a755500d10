/*
 * Holds the data of a sugar-cane supply; its two collections are owned by value, and nothing here
 * derives the totals from them.
 */
#pragma once
// Sugar-cane supply.

#include <string>

#include "nfe/model/DeducCollection.h"
#include "nfe/model/ForDiaCollection.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TCana {
public:
  std::string safra;
  std::string ref;
  TForDiaCollection fordia;
  double qTotMes{};
  double qTotAnt{};
  double qTotGer{};
  TDeducCollection deduc;
  rtl::Currency vFor;
  rtl::Currency vTotDed;
  rtl::Currency vLiqFor;
};

}  // namespace nfe
