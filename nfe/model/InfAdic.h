/*
 * Holds the free texts and the three collections by value, so they live and die with the object
 * that contains it.
 */
#pragma once
// Additional information.

#include <string>

#include "nfe/model/obsContCollection.h"
#include "nfe/model/obsFiscoCollection.h"
#include "nfe/model/procRefCollection.h"

namespace nfe {

class TInfAdic {
public:
  std::string infAdFisco;
  std::string infCpl;
  TobsContCollection obsCont;
  TobsFiscoCollection obsFisco;
  TprocRefCollection procRef;
};

}  // namespace nfe
