#pragma once
// An origin of a fuel.

#include "nfe/model/TabelasImpostos.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TorigCombCollectionItem {
public:
  TindImport indImport{};
  int cUFOrig{};
  rtl::Currency pOrig;
};

}  // namespace nfe
