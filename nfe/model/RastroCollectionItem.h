#pragma once
// A tracked batch of the item.

#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TRastroCollectionItem {
public:
  std::string nLote;
  rtl::Currency qLote;
  rtl::TDateTime dFab;
  rtl::TDateTime dVal;
  std::string cAgreg;
};

}  // namespace nfe
