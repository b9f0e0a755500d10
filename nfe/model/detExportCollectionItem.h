#pragma once
// An export detail of the item.

#include <string>

#include "platform/rtl/Currency.h"

namespace nfe {

class TdetExportCollectionItem {
public:
  std::string nDraw;
  std::string nRE;
  std::string chNFe;
  rtl::Currency qExport;
};

}  // namespace nfe
