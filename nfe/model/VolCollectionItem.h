#pragma once
// A volume of the transport.

#include <string>

#include "nfe/model/LacresCollection.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TVolCollectionItem {
public:
  int qVol{};
  std::string esp;
  std::string marca;
  std::string nVol;
  rtl::Currency pesoL;
  rtl::Currency pesoB;
  TLacresCollection Lacres;
};

}  // namespace nfe
