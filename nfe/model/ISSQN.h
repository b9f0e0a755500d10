/*
 * Passive record of an item's service tax; the enums and integer codes start at zero through their
 * initialisers, and nothing here ties vISSQN to vBC and vAliq or derives one from another.
 */
#pragma once
// ISSQN of a service item.

#include <string>

#include "nfe/model/TabelasImpostos.h"
#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TISSQN {
public:
  rtl::Currency vBC;
  rtl::Currency vAliq;
  rtl::Currency vISSQN;
  int cMunFG{};
  std::string cListServ;
  TdfISSQNcSitTrib cSitTrib{};
  rtl::Currency vDeducao;
  rtl::Currency vOutro;
  rtl::Currency vDescIncond;
  rtl::Currency vDescCond;
  TdfindISSRet indISSRet{};
  rtl::Currency vISSRet;
  TdfindISS indISS{};
  std::string cServico;
  int cMun{};
  int cPais{};
  std::string nProcesso;
  TdfindIncentivo indIncentivo{};
};

}  // namespace nfe
