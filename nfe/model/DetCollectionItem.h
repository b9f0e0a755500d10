/*
 * Groups a product, its taxes and its notes; the groups are held by value, so a new item has them.
 */
#pragma once
// One item of the note.

#include <string>

#include "nfe/model/Imposto.h"
#include "nfe/model/Prod.h"
#include "nfe/model/obsItem.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TDetCollectionItem {
public:
  TProd Prod;
  TImposto Imposto;
  rtl::Currency pDevol;
  rtl::Currency vIPIDevol;
  std::string infAdProd;
  TobsItem obsCont;
  TobsItem obsFisco;
};

}  // namespace nfe
