#pragma once
// An addition of an import declaration.

#include <string>

#include "platform/rtl/Currency.h"

namespace nfe {

class TAdiCollectionItem {
public:
  int nAdicao{};
  int nSeqAdi{};
  std::string cFabricante;
  rtl::Currency vDescDI;
  std::string nDraw;
};

}  // namespace nfe
