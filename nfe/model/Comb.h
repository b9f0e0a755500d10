/*
 * Plain public data of an item's fuel group, with no checks of its own. The nested groups are held
 * by value, so they exist even when there is no fuel.
 */
#pragma once
// Fuel details of the item; cProdANP 0 means no fuel group.

#include <string>

#include "nfe/model/CIDE.h"
#include "nfe/model/ICMSComb.h"
#include "nfe/model/ICMSCons.h"
#include "nfe/model/ICMSInter.h"
#include "nfe/model/encerrante.h"
#include "nfe/model/origCombCollection.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TComb {
public:
  // Starts at 0, so a new object counts as having no fuel group.
  int cProdANP{};
  rtl::Currency pMixGN;
  std::string descANP;
  rtl::Currency pGLP;
  rtl::Currency pGNn;
  rtl::Currency pGNi;
  rtl::Currency vPart;
  std::string CODIF;
  rtl::Currency qTemp;
  std::string UFcons;
  TCIDE CIDE;
  TICMSComb ICMS;
  TICMSInter ICMSInter;
  TICMSCons ICMSCons;
  Tencerrante encerrante;
  rtl::Currency pBio;
  TorigCombCollection origComb;
};

}  // namespace nfe
