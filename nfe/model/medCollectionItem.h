#pragma once
// A medicine detail of the item.

#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TmedCollectionItem {
public:
  std::string cProdANVISA;
  std::string xMotivoIsencao;
  std::string nLote;
  rtl::Currency qLote;
  rtl::TDateTime dFab;
  rtl::TDateTime dVal;
  rtl::Currency vPMC;
};

}  // namespace nfe
