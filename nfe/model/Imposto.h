/*
 * Bundles one object per tax, held by value, so all of them exist from construction and none can
 * be null; whether a tax applies must be read from its fields.
 */
#pragma once
// Taxes of an item.

#include "nfe/model/COFINS.h"
#include "nfe/model/COFINSST.h"
#include "nfe/model/ICMS.h"
#include "nfe/model/ICMSUFDest.h"
#include "nfe/model/II.h"
#include "nfe/model/IPI.h"
#include "nfe/model/ISSQN.h"
#include "nfe/model/PIS.h"
#include "nfe/model/PISST.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TImposto {
public:
  rtl::Currency vTotTrib;
  TICMS ICMS;
  TIPI IPI;
  TII II;
  TPIS PIS;
  TPISST PISST;
  TCOFINS COFINS;
  TCOFINSST COFINSST;
  TISSQN ISSQN;
  TICMSUFDest ICMSUFDest;
};

}  // namespace nfe
