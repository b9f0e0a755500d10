/*
 * Passive record of the note's service totals, filled from outside; it does not sum the items'
 * TISSQN, so agreement with them is the caller's task.
 */
#pragma once
// ISSQN totals of the note.

#include "nfe/model/TabelasImpostos.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TISSQNtot {
public:
  rtl::Currency vServ;
  rtl::Currency vBC;
  rtl::Currency vISS;
  rtl::Currency vPIS;
  rtl::Currency vCOFINS;
  rtl::TDateTime dCompet;
  rtl::Currency vDeducao;
  rtl::Currency vOutro;
  rtl::Currency vDescIncond;
  rtl::Currency vDescCond;
  rtl::Currency vISSRet;
  TdfRegTribISSQN cRegTrib{};
};

}  // namespace nfe
