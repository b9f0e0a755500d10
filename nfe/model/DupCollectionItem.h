/*
 * Plain data of one instalment: its number, due date and amount.
 */
#pragma once
// An instalment.

#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TDupCollectionItem {
public:
  std::string nDup;
  rtl::TDateTime dVenc;
  rtl::Currency vDup;
};

}  // namespace nfe
